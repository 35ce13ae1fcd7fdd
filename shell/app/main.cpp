#include "shell/app/Program.h"

int main(int argc, char *argv[])
{
    return runLumeno(argc, argv);
}
