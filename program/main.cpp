// TRQ-K: torque sensors on serial ports.
#include "app/TrqApp.h"
#include "platform/FatalReport.h"
#include "program/ProgramComposition.h"

int main(int argc, char** argv) {
    // First: the toolkit's start (no display to connect to) can end the program already.
    plat::InstallFatalReport("trqk");
    CTrqApp app(argc, argv);
    CProgramComposition composition;
    composition.Attach();
    return app.Run();
}
