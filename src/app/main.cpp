/*
 * Entry point: passes the arguments to runProgram and returns its result as the exit status.
 */
#include "src/views/Shell/Program.h"

int main(int argc, char** argv)
{
    return quanvel::runProgram(argc, argv);
}
