#pragma once
// Qt's own texts (the file dialog's "Look in:", "Cancel" of the standard buttons …) in
// Simplified Chinese. The translations come from Qt's translation folder: the system's Qt on
// Linux, data\translations beside the module on Windows (qt.conf names data as Qt's prefix).
namespace quorvel {

// Installs Qt's Simplified Chinese translations on the application; false, with a boot-log
// line, when they are not there (Qt's texts then stay English). UI thread, once.
bool installQtTranslations();

}  // namespace quorvel
