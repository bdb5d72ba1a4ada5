#pragma once

class QCoreApplication;

// Qt's own texts that the operator sees (the file chooser, the context menus of text
// fields, standard buttons, the integer conversion error) in Serbian, from the program's
// own translation built into it. Returns false when the translation could not be loaded.
bool InstallQtTranslation(QCoreApplication &app);
