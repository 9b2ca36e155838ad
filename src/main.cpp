// The program put together: the command line runs in this process; the tray application with its
// settings window comes from the display library (display_library.cpp), loaded only when needed.

#include <string>
#include <vector>

#include "app/application.h"

int main(int argc, char** argv) {
    return quendrel::run_application(argc > 0 ? argv[0] : "quendrel", std::vector<std::string>(argv + 1, argv + argc));
}
