#!/usr/bin/env bash
# The farm stage of scripts/test.sh, on a private two-node Slurm cluster
# (scripts/slurm-cluster.sh) whose controller forgets finished jobs within seconds: a keyed
# Grainfield animation of 32 frames as 8 array tasks, and one frame as 8 bands, each file
# equal, byte for byte, to what one process renders; a task cancelled mid-frame and a rerun
# with --skip-existing; a plughost whose libraries go away between tasks; two submissions
# to one output at once; a held job followed with --wait-limit, read with --status, and a
# job after it; a node daemon killed and started again; % in the output folder; a plan past
# MaxArraySize; Slurm's refusal; the controller killed mid-job. Last, the cluster is taken
# down and nothing it started may still run. Needs the native build (build/default).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
plughost=$root/build/default/bin/plughost
[ -x "$plughost" ] || { echo "farm: $plughost not built" >&2; exit 1; }

work=$(mktemp -d)
chmod 755 "$work"
cluster=$work/cluster
follower=""
cleanup() {
  # A failure while farm --wait follows the cancelled run leaves it running: stop it first.
  if [ -n "$follower" ]; then kill "$follower" 2>/dev/null || true; fi
  "$root/scripts/slurm-cluster.sh" down "$cluster" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'; }
fail() {
  echo "farm: $*" >&2
  exit 1
}
# Every frame file in folder $2 equal to the one in $1.
same_frames() {
  local f n=0
  for f in "$1"/anim_*.png; do
    cmp -s "$f" "$2/$(basename "$f")" || fail "$2/$(basename "$f") differs from one process's"
    n=$((n + 1))
  done
  [ $n -eq 32 ] || fail "one process wrote $n frames, not 32"
  echo "farm: 32/32 frames in $2 identical to one process's"
}

scene=(Grainfield --set NoiseSize=8 --set NoiseType=1 --set "Color1=0.1,0.2,0.5"
  --key 0:Phase=0 --key 31:Phase=3)
picture=(-s 320x240 --samples 2)

t=$(now)
# Two nodes; arrays of at most 16 tasks, so a plan past the limit costs little.
use=$("$root/scripts/slurm-cluster.sh" up "$cluster" --nodes 2 --max-array-size 16)
eval "$use"
up_time=$(since "$t")
export SLURM_CONF

mkdir "$work/one" "$work/farm" "$work/kill"
t=$(now)
"$plughost" preview "${scene[@]}" "${picture[@]}" --frames 0-31 -o "$work/one/anim.png" >/dev/null
one_time=$(since "$t")
"$plughost" preview "${scene[@]}" "${picture[@]}" -o "$work/one/still.png" >/dev/null

t=$(now)
"$plughost" farm --preview "${scene[@]}" "${picture[@]}" --frames 0-31 --tasks 8 \
  -o "$work/farm/anim.png" --wait
farm_time=$(since "$t")
same_frames "$work/one" "$work/farm"

# Task 3 (frames 12-15) cancelled once its first frame is written, so in a later one.
# The follower's output files exist before it starts, for the loop below to read.
: >"$work/kill.out"
: >"$work/kill.err"
"$plughost" farm --preview "${scene[@]}" "${picture[@]}" --frames 0-31 --tasks 8 \
  -o "$work/kill/anim.png" --wait >"$work/kill.out" 2>"$work/kill.err" &
follower=$!
job=""
deadline=$((SECONDS + 120))
until [ -n "$job" ] && [ -f "$work/kill/anim_0012.png" ]; do
  [ $SECONDS -lt $deadline ] || fail "task 3 wrote no frame in 120 s: $(cat "$work/kill.err")"
  job=$(sed -n 's/^plughost farm: job \([0-9]*\),.*/\1/p' "$work/kill.out")
  sleep 0.01
done
scancel "${job}_3"
if wait "$follower"; then fail "farm --wait ended well with task 3 cancelled"; fi
follower=""
cat "$work/kill.out"
grep -q '^plughost farm: task 3 (frames 12-15) CANCELLED' "$work/kill.err" ||
  fail "farm --wait did not name the cancelled task: $(cat "$work/kill.err")"
cat "$work/kill.err"
[ -f "$work/kill/anim_0015.png" ] && fail "task 3 finished before it was cancelled"
for f in "$work"/kill/anim_*.png; do
  cmp -s "$f" "$work/one/$(basename "$f")" || fail "the cancelled run left $f unlike one process's"
done
"$plughost" farm --preview "${scene[@]}" "${picture[@]}" --frames 0-31 --tasks 8 \
  -o "$work/kill/anim.png" --skip-existing --wait | tail -n 1
same_frames "$work/one" "$work/kill"
# The rerun's logs went beside the first run's, by job and task.
logs=$(find "$work/kill/anim.farm/logs" -name '*.log' | wc -l)
if [ "$logs" -ne 16 ] || ! grep -q CANCELLED "$work/kill/anim.farm/logs/${job}_3.log"; then
  fail "the rerun did not keep the first run's logs: $logs logs"
fi

# A plughost of its own whose libraries go away once two of three tasks are done and one of
# them is forgotten by the controller: those two count from their records, the third fails naming
# the class it lacks, and a rerun with --skip-existing renders that frame alone. The node
# is held by a job of the whole node until the third task is held too.
t=$(now)
gone=$work/gone
mkdir -p "$gone/host" "$gone/out"
cp "$plughost" "$gone/host/"
cp -r "$(dirname "$plughost")/plugins" "$gone/host/"
"$plughost" render -s 64x48 -o "$gone/x.png" --save "$gone/scene.drs" >/dev/null
"$plughost" render "$gone/scene.drs" -s 64x48 --frames 0-2 -o "$work/one/gone.png" >/dev/null
blocker=$(sbatch --parsable --exclusive --nodes 2 -o /dev/null --wrap 'sleep 120')
until [ "$(squeue -h -j "$blocker" -o %T)" = RUNNING ]; do sleep 0.05; done
: >"$work/gone.out"
"$gone/host/plughost" farm "$gone/scene.drs" -s 64x48 --frames 0-2 --tasks 3 \
  -o "$gone/out/a.png" --wait >"$work/gone.out" 2>"$work/gone.err" &
follower=$!
job=""
until [ -n "$job" ]; do
  job=$(sed -n 's/^plughost farm: job \([0-9]*\),.*/\1/p' "$work/gone.out")
  sleep 0.01
done
scontrol hold "${job}_2"
scancel "$blocker"
deadline=$((SECONDS + 60))
# The array's own record stays while the array lives; the other task's goes.
until ! scontrol -o show job "${job}_0" >/dev/null 2>&1 || ! scontrol -o show job "${job}_1" >/dev/null 2>&1; do
  [ $SECONDS -lt $deadline ] || fail "neither task 0 nor 1 forgotten by the controller in 60 s"
  sleep 0.1
done
rm -r "$gone/host/plugins"
mkdir "$gone/host/plugins"
scontrol release "${job}_2"
if wait "$follower"; then fail "farm --wait ended well though task 2 lacked its libraries"; fi
follower=""
cat "$work/gone.err"
# Held by the test a while, and said so; the one task named as failed is task 2.
if [ "$(grep -c '^plughost farm: task ' "$work/gone.err")" -ne 1 ] ||
  ! grep -q '^plughost farm: 1 task held by Slurm (JobHeld[A-Za-z]*: task 2)' "$work/gone.err" ||
  ! grep -q '^plughost farm: task 2 (frames 2-2) exit 1.*"Grainfield"' "$work/gone.err"; then
  fail "farm --wait did not name task 2 alone and the class it lacked"
fi
tail -n 1 "$work/gone.out" | grep -q '^plughost farm: 2/3 frames done' ||
  fail "the two forgotten tasks' frames not counted: $(tail -n 1 "$work/gone.out")"
rm -r "$gone/host/plugins"
cp -r "$(dirname "$plughost")/plugins" "$gone/host/"
"$gone/host/plughost" farm "$gone/scene.drs" -s 64x48 --frames 0-2 --tasks 3 \
  -o "$gone/out/a.png" --wait --skip-existing | tail -n 1
for f in 0 1 2; do
  cmp "$work/one/gone_000$f.png" "$gone/out/a_000$f.png" || fail "frame $f differs from one process's"
done
echo "farm: forgotten tasks counted from their records; the task without its libraries named"
gone_time=$(since "$t")

t=$(now)
"$plughost" farm --preview "${scene[@]}" "${picture[@]}" --tiles 8 -o "$work/farm/still.png" \
  --wait | tail -n 1
tiles_time=$(since "$t")
cmp "$work/one/still.png" "$work/farm/still.png" || fail "the joined bands differ from one process's frame"
echo "farm: frame 0 joined from 8 bands identical to one process's"
# Without --wait, a job of its own joins the bands after the array.
"$plughost" farm --preview "${scene[@]}" "${picture[@]}" --tiles 8 -o "$work/kill/still.png"
deadline=$((SECONDS + 120))
until [ -f "$work/kill/still.png" ]; do
  [ $SECONDS -lt $deadline ] || fail "the join job wrote nothing in 120 s: $(cat "$work/kill/still.farm/logs/"*_join.log)"
  sleep 0.05
done
cmp "$work/one/still.png" "$work/kill/still.png" || fail "the join job's picture differs from one process's frame"
echo "farm: frame 0 joined by a job of its own identical to one process's"

# Two submissions at once to one output: one job, and the other refused naming it. The
# node is held meanwhile so the job stays live.
blocker=$(sbatch --parsable --exclusive --nodes 2 -o /dev/null --wrap 'sleep 120')
mkdir "$work/twice"
submitters=()
for n in 1 2; do
  "$plughost" farm --preview "${scene[@]}" "${picture[@]}" --frames 0-3 --tasks 2 \
    -o "$work/twice/anim.png" >"$work/twice.$n.out" 2>"$work/twice.$n.err" &
  submitters+=($!)
done
for p in "${submitters[@]}"; do wait "$p" || true; done
job=$(sed -n 's/^plughost farm: job \([0-9]*\),.*/\1/p' "$work"/twice.[12].out)
[ "$(echo "$job" | wc -w)" -eq 1 ] || fail "two submissions to one output made jobs \"$job\""
cat "$work"/twice.[12].err
grep -q "^plughost farm: job $job still renders into $work/twice/anim.png" "$work"/twice.[12].err ||
  fail "the second submission not refused naming job $job"
scancel "$job" "$blocker"
echo "farm: the second of two submissions to one output refused naming the first job"

# A wrangler's requests reach the controller: a held job of at most one task at a time, and
# a job after it that waits for it.
mkdir "$work/held"
"$plughost" farm --preview "${scene[@]}" "${picture[@]}" --frames 0-3 --tasks 4 --hold \
  --max-running 1 -o "$work/held/anim.png" >"$work/held.out"
first=$(sed -n 's/^plughost farm: job \([0-9]*\),.*/\1/p' "$work/held.out")
"$plughost" farm --preview "${scene[@]}" "${picture[@]}" --frames 4-7 --tasks 2 --after "$first" \
  -o "$work/held/anim.png" --farm-dir "$work/held/after.farm" >"$work/after.out"
second=$(sed -n 's/^plughost farm: job \([0-9]*\),.*/\1/p' "$work/after.out")
held=$(scontrol -o show job "$first")
grep -q 'ArrayTaskThrottle=1 .*Reason=JobHeldUser' <<<"$held" ||
  fail "job $first not held with one task at a time: $(scontrol -o show job "$first")"
scontrol -o show job "$second" | grep -q "Dependency=afterok:${first}_\*(unfulfilled)" ||
  fail "job $second not waiting for job $first: $(scontrol -o show job "$second")"
# Followed for a limited time, and its state read from the records alone, while held.
if "$plughost" farm --attach "$first" --wait-limit 1 >/dev/null 2>"$work/limit.err"; then
  fail "--attach --wait-limit ended well on a held job"
fi
grep -q "stopped waiting after 1 s (--wait-limit): 0/4 frames done, 4 tasks not ended; .*--attach $first" "$work/limit.err" ||
  fail "--wait-limit did not say what is left: $(cat "$work/limit.err")"
if "$plughost" farm --status "$work/held/anim.farm" >"$work/status.out"; then
  fail "--status ended well on a held job"
fi
grep -q "^plughost farm: job $first, 4 tasks into .*: 0/4 frames recorded; tasks: 0 done, 0 failed, 4 not ended" "$work/status.out" ||
  fail "--status of the held job: $(cat "$work/status.out")"
scontrol release "$first"
"$plughost" farm --attach "$first" | tail -n 1
deadline=$((SECONDS + 60))
until [ "$(find "$work/held" -maxdepth 1 -name 'anim_*.png' | wc -l)" -eq 8 ]; do
  [ $SECONDS -lt $deadline ] || fail "jobs $first and $second did not write their 8 frames in 60 s"
  sleep 0.05
done
for f in 0 1 2 3 4 5 6 7; do
  cmp "$work/one/anim_000$f.png" "$work/held/anim_000$f.png" || fail "frame $f of the held jobs differs"
done
"$plughost" farm --status "$work/held/after.farm"
echo "farm: a held job of one task at a time, followed for a while, released, and the job after it"

# A node whose daemon is killed is named within seconds by the follower of a held job;
# released, the job runs on the other node, and the node started again answers again.
mkdir "$work/node"
"$plughost" farm --preview "${scene[@]}" "${picture[@]}" --frames 0-7 --tasks 4 --hold \
  -o "$work/node/anim.png" >"$work/node.sub"
held_job=$(sed -n 's/^plughost farm: job \([0-9]*\),.*/\1/p' "$work/node.sub")
: >"$work/node.err"
"$plughost" farm --attach "$held_job" >"$work/node.out" 2>"$work/node.err" &
follower=$!
kill -KILL "$(sed -n 3p "$cluster/started.pids" | cut -d: -f1)"
deadline=$((SECONDS + 40))
until grep -q '^plughost farm: node n2 is down (Slurm: [a-z]*\*)' "$work/node.err"; do
  [ $SECONDS -lt $deadline ] || fail "node n2 not named down in 40 s: $(cat "$work/node.err")"
  sleep 0.1
done
scontrol release "$held_job"
"$root/scripts/slurm-cluster.sh" start-node "$cluster" n2
wait "$follower" || fail "the job did not end well with node n2 gone: $(cat "$work/node.err")"
follower=""
cat "$work/node.err"
tail -n 1 "$work/node.out"
for f in 0 1 2 3 4 5 6 7; do
  cmp "$work/one/anim_000$f.png" "$work/node/anim_000$f.png" || fail "frame $f differs with node n2 gone"
done
until sinfo -h -n n2 -o %t | grep -qx 'idle\|mix\|alloc'; do sleep 0.1; done
echo "farm: node n2 named down and started again; the job ran on n1"

# Slurm's file-name patterns in the output folder reach it as plain text.
pct="$work/pct 50%a %j done"
mkdir "$pct"
"$plughost" farm --preview "${scene[@]}" "${picture[@]}" --frames 0-3 --tasks 2 \
  -o "$pct/anim.png" --wait | tail -n 1
for f in 0 1 2 3; do
  cmp "$work/one/anim_000$f.png" "$pct/anim_000$f.png" || fail "frame $f in $pct differs from one process's"
done
ls "$pct/anim.farm/logs/"*_[01].log >/dev/null || fail "the task logs are not in $pct/anim.farm/logs"
echo "farm: an output folder with % in its name rendered, logs where they belong"

# 40 one-frame tasks asked for where arrays hold 16: the plan takes fewer, larger tasks.
"$plughost" render -s 16x12 --samples 1 --frames 0-39 -o "$work/one/small.png" >/dev/null
"$plughost" farm --frames 0-39 --tasks 40 -s 16x12 --samples 1 -o "$work/farm/small.png" \
  --wait >"$work/small.out"
grep -q "^plughost farm: 40 frames as 14 tasks of up to 3 frames: the cluster takes at most 16 tasks a job (MaxArraySize)" "$work/small.out" ||
  fail "the plan past MaxArraySize not said: $(head -n 2 "$work/small.out")"
for f in "$work"/one/small_*.png; do
  cmp -s "$f" "$work/farm/$(basename "$f")" || fail "$work/farm/$(basename "$f") differs from one process's"
done
echo "farm: 40 frames within MaxArraySize 16 as 14 tasks, identical to one process's"

# What Slurm refuses comes back in one line.
if "$plughost" farm --frames 0-1 --partition nosuch -s 8x8 -o "$work/farm/x.png" \
  2>"$work/refused.err"; then
  fail "a job for a partition the cluster lacks was taken"
fi
if [ "$(wc -l <"$work/refused.err")" -ne 1 ] ||
  ! grep -q "sbatch refused: .*partition" "$work/refused.err"; then
  fail "Slurm's refusal not shown in one line: $(cat "$work/refused.err")"
fi
cat "$work/refused.err"

# The controller killed once the first frames are written (last: nothing after it needs
# one): the running tasks' records still move the progress; the task the array's limit
# kept waiting cannot start, the controller's silence is said with a count of tries, and
# the wait ends at its limit saying what is left.
t=$(now)
mkdir "$work/noctl"
: >"$work/noctl.out"
"$plughost" farm --preview "${scene[@]}" "${picture[@]}" --frames 0-32 --tasks 9 --max-running 8 \
  -o "$work/noctl/anim.png" --wait --wait-limit 15 >"$work/noctl.out" 2>"$work/noctl.err" &
follower=$!
until [ -n "$(find "$work/noctl" -maxdepth 1 -name 'anim_*.png' -print -quit)" ]; do sleep 0.01; done
kill -KILL "$(head -n 1 "$cluster/started.pids" | cut -d: -f1)"
if wait "$follower"; then fail "farm --wait ended well with the controller gone"; fi
follower=""
cat "$work/noctl.err"
grep -q '^plughost farm: the controller does not answer ([0-9]* tries in [0-9]* s)' "$work/noctl.err" ||
  fail "the controller's silence not said"
written=$(find "$work/noctl" -maxdepth 1 -name 'anim_*.png' | wc -l)
grep -q "stopped waiting after 15 s (--wait-limit): $written/33 frames done, [1-9] tasks\\? not ended" "$work/noctl.err" ||
  fail "the wait's end did not say what the records show ($written frames written)"
noctl_time=$(since "$t")

mapfile -t daemons <"$cluster/started.pids"
t=$(now)
"$root/scripts/slurm-cluster.sh" down "$cluster"
down_time=$(since "$t")
# Each as PID:START: a pid alone may since belong to another program.
for p in "${daemons[@]}"; do
  line=$(cat "/proc/${p%%:*}/stat" 2>/dev/null || true)
  read -r -a fields <<<"${line##*) }"
  [ -z "$line" ] || [ "${fields[0]}" = Z ] || [ "${p%%:*}:${fields[19]}" != "$p" ] ||
    fail "process ${p%%:*} of the cluster still runs"
done
echo "farm: bring-up ${up_time} s; 32 frames as 8 tasks ${farm_time} s (one process: ${one_time} s);" \
  "one frame as 8 bands ${tiles_time} s; libraries gone ${gone_time} s; controller gone ${noctl_time} s; take-down ${down_time} s"
