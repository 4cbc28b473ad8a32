// TRQ-K: torque sensors on serial ports.
#include "app/TrqApp.h"
#include "program/ProgramComposition.h"

int main(int argc, char** argv) {
    CTrqApp app(argc, argv);
    CProgramComposition composition;
    composition.Attach();
    return app.Run();
}
