// TRQ-K: torque sensors on serial ports.
#include "app/TrqApp.h"

int main(int argc, char** argv) {
    CTrqApp app(argc, argv);
    return app.Run();
}
