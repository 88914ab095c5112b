// How many values the parameter blocks have stored (every successful SetValue), for
// tests that check that showing an object in a panel writes nothing.
// Threads: any; the count is atomic.
#pragma once
#include <sdk/types.h>

HOST_APP_API long long HostParamBlockWriteCount();
