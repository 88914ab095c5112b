// Where the host's debug output (DebugPrint, sdk/debugprint.h) goes: standard error on
// Linux, the platform's debug channel (OutputDebugStringW) on Windows, or, while a
// capture runs, into the capture instead. Captures do not nest: a second begin starts
// the text afresh.
// Threads: the user-interface thread.
#pragma once
#include <sdk/export.h>
#include <sdk/wstr.h>

HOST_APP_API void HostBeginDebugCapture();
// The text written since the capture began; the output goes back to its channel.
HOST_APP_API MSTR HostEndDebugCapture();

// A capture for the lifetime of a scope.
class HOST_APP_API ScopedDebugCapture {
public:
    ScopedDebugCapture() { HostBeginDebugCapture(); }
    ~ScopedDebugCapture() {
        if (!ended_) HostEndDebugCapture();
    }
    ScopedDebugCapture(const ScopedDebugCapture&) = delete;
    ScopedDebugCapture& operator=(const ScopedDebugCapture&) = delete;
    // Ends the capture and answers what it caught.
    MSTR Text() {
        ended_ = true;
        return HostEndDebugCapture();
    }

private:
    bool ended_ = false;
};
