/*
 * Keeps one function-local TGlobalVars for the process and opens its registry through
 * SettingsStore only when none was set before its first use.
 */
#include "link/devices/uGlobalVars.h"

#include "base/SettingsStore.h"

TGlobalVars &globals()
{
    static TGlobalVars vars;
    return vars;
}

QSettings &registry()
{
    TGlobalVars &g = globals();
    if (!g.Registry)
        g.Registry = SettingsStore::openProgramSettings();
    return *g.Registry;
}
