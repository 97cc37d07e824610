/*
 * Copies each of the argc argument strings into a vector, in order.
 */
#include "platform/kernel/program_arguments.h"

namespace velmark {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

}  // namespace velmark
