#include "commands.h"
#include "preview_command.h"
#include "render_command.h"

int main(int argc, char** argv) {
    CLI::App app{"plughost: loads the plug-in libraries and drives them as the host would"};
    app.require_subcommand(1);
    AddInfoCommand(app);
    AddRenderCommand(app);
    AddPreviewCommand(app);
    CLI11_PARSE(app, argc, argv);
    return 0;
}
