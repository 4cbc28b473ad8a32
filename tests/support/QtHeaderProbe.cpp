// Built against a subsystem library, this must fail: only the platform layer reaches Qt's headers.
#include <QObject>

int QtHeaderProbe() {
    return 0;
}
