#include <string>
#include <vector>

#include "app/application.h"

// When argc is zero, the program name falls back to a fixed name and the argument list is empty.
int main(int argc, char** argv) {
    return quendrel::run_application(argc > 0 ? argv[0] : "quendrel", std::vector<std::string>(argv + 1, argv + argc));
}
