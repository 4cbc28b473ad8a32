#pragma once
// What a module operation has of the worker that runs it: the user interface to report to, and the
// cancel event that ends its waits.

class IModuleUi;
namespace plat {
class CCancelEvent;
}

struct ModuleJob {
    IModuleUi& ui;
    const plat::CCancelEvent& cancel;
};
