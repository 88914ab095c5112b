#include "plughost_app.h"

#include "clipboard_command.h"
#include "commands.h"
#include "edit_command.h"
#include "farm_command.h"
#include "panel_command.h"
#include "preview_command.h"
#include "render_command.h"

#include <sdk/types.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <new>
#include <string>

const char* PlughostVersion() {
    static const std::string text = std::string("plughost ") + DROX_VERSION + " (host release " +
                                    std::to_string(HOST_RELEASE) + ", API " +
                                    std::to_string(HOST_API_NUMBER) + ", SDK revision " +
                                    std::to_string(HOST_SDK_REVISION) + ")";
    return text.c_str();
}

int RunPlughost(int argc, const char* const* argv) {
    try {
        CLI::App app{"plughost: loads the plug-in libraries and drives them as the host would"};
        app.set_version_flag("--version", PlughostVersion());
        app.require_subcommand(1);
        AddInfoCommand(app);
        AddRenderCommand(app);
        AddPreviewCommand(app);
        AddClipboardCommand(app);
        AddPanelCommand(app);
        AddEditCommand(app);
        AddFarmCommand(app);
        AddJoinBandsCommand(app);
        try {
            app.parse(argc, argv);
        } catch (const CLI::ParseError& e) {
            return app.exit(e);
        }
        return 0;
    } catch (const std::bad_alloc&) {
        std::fputs("plughost: out of memory\n", stderr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "plughost: %s\n", e.what());
    } catch (...) {
        std::fputs("plughost: failed\n", stderr);
    }
    return 1;
}
