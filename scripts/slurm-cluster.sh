#!/usr/bin/env bash
# A private Slurm cluster on this machine, for tests and trying plughost farm:
#
#   scripts/slurm-cluster.sh up DIR     # prints the line to use it: export SLURM_CONF=DIR/slurm.conf
#   scripts/slurm-cluster.sh up DIR --nodes 2          # two node daemons, n1 and n2
#   scripts/slurm-cluster.sh up DIR --max-array-size N # job arrays of at most N tasks
#   scripts/slurm-cluster.sh start-node DIR n2         # starts a node daemon again
#   scripts/slurm-cluster.sh down DIR   # stops everything up started; fails if any of it still runs
#
# One node is named localhost; several are n1, n2, ..., each a slurmd of its own with its
# own port, spool folder, log and share of the CPUs, and each in DIR/started.pids in order
# after the controller. A node whose daemon stops answering is marked down after 5 s.
#
# Everything lives in DIR (made empty at each bring-up, so the controller never reloads old
# jobs): the configuration, state, spool, logs and pid files. The controller and the node
# daemon run in the foreground under setsid, on two free ports found here, with
# authentication off (auth/none, cred/none: no munge daemon). They are stopped by the pids
# they were started with (with each process's start time, so a pid the kernel has since
# handed to another program is never signalled), never by name; a job step left behind (slurmstepd ignores
# SIGTERM) is found through the socket it holds in DIR's spool folder, and job processes by
# the SLURM_CONF in their environment.
set -euo pipefail

usage() {
  echo "usage: $0 up DIR [--nodes N] [--max-array-size N] | start-node DIR NAME | down DIR" >&2
  exit 2
}
[ $# -ge 2 ] || usage
action=$1
target=$2
shift 2
max_array_size=1001
nodes=1
node_name=""
if [ "$action" = start-node ]; then
  if [ $# -ne 1 ] || ! [[ $1 =~ ^(localhost|n[0-9]+)$ ]]; then usage; fi
  node_name=$1
  shift
fi
while [ $# -gt 0 ]; do
  case $1 in
    --nodes)
      if [ $# -lt 2 ] || ! [[ $2 =~ ^[1-8]$ ]]; then usage; fi
      nodes=$2
      shift 2
      ;;
    --max-array-size)
      if [ $# -lt 2 ] || ! [[ $2 =~ ^[0-9]+$ ]]; then usage; fi
      max_array_size=$2
      shift 2
      ;;
    *) usage ;;
  esac
done
mkdir -p "$target"
dir=$(cd "$target" && pwd)
conf=$dir/slurm.conf

# Local TCP ports in use, in any state, as decimal numbers.
ports_in_use() {
  awk 'FNR > 1 { n = split($2, a, ":"); print a[n] }' /proc/net/tcp /proc/net/tcp6 2>/dev/null |
    while read -r hex; do [ -n "$hex" ] && echo $((16#$hex)); done | sort -u
}

free_port() {
  local used=$1 taken=$2 port
  for _ in $(seq 200); do
    port=$((20000 + RANDOM % 40000))
    if ! grep -qx "$port" <<<"$used" && [ "$port" != "$taken" ]; then
      echo "$port"
      return 0
    fi
  done
  echo "slurm-cluster: no free port found" >&2
  return 1
}

# Pids of processes holding a unix socket below DIR/spool (job steps, slurmd).
socket_holders() {
  local inodes
  inodes=$(awk -v spool="$dir/spool/" 'NR > 1 && index($8, spool) == 1 { print $7 }' /proc/net/unix)
  [ -n "$inodes" ] || return 0
  local fd pid link
  for fd in /proc/[0-9]*/fd/*; do
    link=$(readlink "$fd" 2>/dev/null) || continue
    case $link in socket:\[*\]) ;; *) continue ;; esac
    link=${link#socket:[}
    if grep -qx "${link%]}" <<<"$inodes"; then
      pid=${fd#/proc/}
      echo "${pid%%/*}"
    fi
  done | sort -u
}

# Pids of job processes: they carry this cluster's SLURM_CONF in their environment.
job_processes() {
  local env pid
  for env in /proc/[0-9]*/environ; do
    pid=${env#/proc/}
    pid=${pid%/environ}
    [ "$pid" = $$ ] && continue
    # Whoever exported SLURM_CONF to use the cluster (a test's shell) runs no job.
    if grep -zqxF "SLURM_CONF=$conf" "$env" 2>/dev/null &&
      grep -zq '^SLURM_JOB_ID=' "$env" 2>/dev/null; then
      echo "$pid"
    fi
  done
  return 0
}

# A process as PID:START, START its start time (clock ticks after boot): the kernel hands a
# freed pid to the next process soon on a busy machine (pid_max is often 32768), so a pid
# alone could name another program by the time it is checked or signalled. Empty for a
# process that is gone or a zombie.
ident() {
  local line
  read -r line 2>/dev/null <"/proc/$1/stat" || return 0
  # shellcheck disable=SC2086
  set -- "$1" ${line##*) }
  [ "$2" != Z ] && echo "$1:${21}"
  return 0
}

idents() {
  local p
  for p in "$@"; do ident "$p"; done
}

# The daemons as they were started (setsid runs each in place of itself), as PID:START.
daemon_idents() {
  [ -f "$dir/started.pids" ] && cat "$dir/started.pids"
  return 0
}

# The pids given and every process below them.
with_descendants() {
  local list=" $* " grew=1 st line pid
  while [ $grew -eq 1 ]; do
    grew=0
    for st in /proc/[0-9]*/stat; do
      read -r line 2>/dev/null <"$st" || continue
      pid=${st#/proc/}
      pid=${pid%/stat}
      # shellcheck disable=SC2086
      set -- ${line##*) }
      if [[ $list == *" $2 "* && $list != *" $pid "* ]]; then
        list+="$pid "
        grew=1
      fi
    done
  done
  # shellcheck disable=SC2086
  echo $list
}

# The process PID:START still runs.
alive() { [ -n "$1" ] && [ "$(ident "${1%%:*}")" = "$1" ]; }

# Sends signal to each process PID:START that still runs, then waits up to seconds for all
# of them to end.
stop_pids() {
  local signal=$1 seconds=$2
  shift 2
  local p
  for p in "$@"; do
    if alive "$p"; then kill "-$signal" "${p%%:*}" 2>/dev/null || true; fi
  done
  for _ in $(seq $((seconds * 20))); do
    local left=0
    for p in "$@"; do alive "$p" && left=1; done
    [ $left -eq 0 ] && return 0
    sleep 0.05
  done
  return 1
}

# What of the cluster still runs, as PID:START: the daemons' process trees as they were
# ($tree), job steps and whatever runs below them (a step's job processes need not carry
# SLURM_CONF), and job processes.
leftovers() {
  local holders p
  holders=$(socket_holders)
  {
    for p in $tree; do alive "$p" && echo "$p"; done
    # shellcheck disable=SC2046,SC2086
    [ -z "$holders" ] || idents $(with_descendants $holders)
    # shellcheck disable=SC2046
    idents $(job_processes)
  } | sed '/^$/d' | sort -u
}

# "PID (STATE, COMMAND)" for each PID:START, for the line that says what is left.
describe() {
  local p pid state
  for p in "$@"; do
    pid=${p%%:*}
    state=$(awk '{ sub(/.*\) /, ""); print $1 }' "/proc/$pid/stat" 2>/dev/null || true)
    printf '%s (%s, %s) ' "$pid" "${state:-gone}" "$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | cut -c1-80)"
  done
}

down() {
  local daemons tree=""
  daemons=$(daemon_idents)
  if [ -n "$daemons" ]; then
    # shellcheck disable=SC2046
    tree=$(idents $(with_descendants $(for p in $daemons; do alive "$p" && echo "${p%%:*}"; done)))
    # shellcheck disable=SC2086
    stop_pids TERM 5 $daemons || stop_pids KILL 5 $daemons || true
  fi
  local rest
  for _ in 1 2 3; do
    rest=$(leftovers)
    [ -z "$rest" ] && break
    # A killed process in uninterruptible sleep (a busy disk) ends only when it wakes.
    # shellcheck disable=SC2086
    stop_pids KILL 5 $rest || true
  done
  rest=$(leftovers)
  rm -f "$dir/started.pids"
  if [ -n "$rest" ]; then
    # shellcheck disable=SC2086
    echo "slurm-cluster: still running after take-down: $(describe $rest)" >&2
    return 1
  fi
  echo "slurm-cluster: down, nothing it started runs"
}

# Starts the node daemon of node $1, in the foreground under setsid.
start_node() {
  mkdir -p "$dir/spool/$1"
  SLURM_CONF=$conf setsid slurmd -D -N "$1" -f "$conf" </dev/null >>"$dir/slurmd.$1.out" 2>&1 &
  ident $! >>"$dir/started.pids"
}

up() {
  for tool in slurmctld slurmd sinfo; do
    command -v "$tool" >/dev/null || {
      echo "slurm-cluster: $tool not found: run scripts/deps.sh (Debian: slurmctld slurmd slurm-client)" >&2
      return 1
    }
  done
  if [ -n "$(ls -A "$dir")" ] && [ ! -f "$dir/.slurm-cluster" ]; then
    echo "slurm-cluster: $dir holds files of its own; give an empty or new folder" >&2
    return 1
  fi
  if [ -n "$(daemon_idents)" ]; then down >/dev/null || return 1; fi
  # Fresh state: the controller would reload the jobs of the last bring-up.
  find "$dir" -mindepth 1 -delete
  mkdir -p "$dir/state" "$dir/spool"
  touch "$dir/.slurm-cluster"
  local used ctld_port slurmd_port user cpus names="" node_lines="" taken i port
  used=$(ports_in_use)
  ctld_port=$(free_port "$used" "")
  slurmd_port=$(free_port "$used" "$ctld_port")
  user=$(id -un)
  # The CPUs there are to this process (nproc follows affinity, slurmd -C does not).
  cpus=$(nproc)
  if [ "$nodes" -eq 1 ]; then
    names=localhost
    node_lines="NodeName=localhost NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN"
  else
    cpus=$((cpus / nodes > 0 ? cpus / nodes : 1))
    taken="$ctld_port"
    for i in $(seq "$nodes"); do
      port=$(free_port "$used"$'\n'"${taken// /$'\n'}" "$slurmd_port")
      taken+=" $port"
      names+="${names:+,}n$i"
      node_lines+="NodeName=n$i NodeHostname=localhost NodeAddr=127.0.0.1 Port=$port CPUs=$cpus State=UNKNOWN"$'\n'
    done
  fi
  cat >"$conf" <<EOF
ClusterName=drox
SlurmctldHost=localhost
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=$user
SlurmdUser=$user
AuthType=auth/none
CredType=cred/none
MpiDefault=none
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SwitchType=switch/none
SchedulerType=sched/builtin
# Start what is submitted at once, not in the next scheduling pass.
SchedulerParameters=batch_sched_delay=0,sched_min_interval=0
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SlurmdParameters=config_overrides
ReturnToService=2
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
JobAcctGatherType=jobacct_gather/none
# Finished jobs are forgotten within seconds (300 s by default), as on a busy cluster: what
# follows a job must not need the controller to remember it.
MinJobAge=2
MaxArraySize=$max_array_size
KillWait=2
# A node daemon that stops answering is marked down within seconds.
SlurmdTimeout=5
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool/%n
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.%n.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.%n.log
$node_lines
PartitionName=debug Nodes=$names Default=YES MaxTime=INFINITE State=UP
EOF
  export SLURM_CONF=$conf
  setsid slurmctld -D -i -f "$conf" </dev/null >>"$dir/slurmctld.out" 2>&1 &
  ident $! >>"$dir/started.pids"
  local name
  for name in ${names//,/ }; do start_node "$name"; done
  # Up when every node takes work.
  local state=""
  for _ in $(seq 200); do
    state=$(sinfo -h -N -o %t 2>/dev/null | sort -u | tr '\n' ' ' || true)
    case $state in "idle " | "mix " | "alloc " | "idle mix " | "alloc idle " | "alloc mix ")
      echo "export SLURM_CONF=$conf"
      return 0
      ;;
    esac
    for p in $(daemon_idents); do
      alive "$p" || {
        echo "slurm-cluster: a daemon ended at bring-up; its log:" >&2
        tail -n 5 "$dir"/*.out "$dir"/*.log >&2 2>/dev/null || true
        down >/dev/null 2>&1 || true
        return 1
      }
    done
    sleep 0.05
  done
  echo "slurm-cluster: the nodes did not come up (states \"$state\"); logs in $dir" >&2
  down >/dev/null 2>&1 || true
  return 1
}

case $action in
  up) up ;;
  start-node)
    if [ ! -f "$conf" ] || ! grep -q "^NodeName=$node_name " "$conf"; then
      echo "slurm-cluster: no node $node_name in $conf" >&2
      exit 1
    fi
    start_node "$node_name"
    ;;
  down) down ;;
  *) usage ;;
esac
