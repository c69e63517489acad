#include "src/views/Program.h"

int main(int argc, char** argv)
{
    return quanvel::runProgram(argc, argv);
}
