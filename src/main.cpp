// The program put together: the application, handed its settings window.

#include <string>
#include <vector>

#include "app/application.h"
#include "settings_ui/window_controller.h"

int main(int argc, char** argv) {
    quendrel::WindowController window;
    return quendrel::run_application(argc > 0 ? argv[0] : "quendrel", std::vector<std::string>(argv + 1, argv + argc),
                                     window);
}
