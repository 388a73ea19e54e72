#pragma once
// Setting keys of one section in an INI file the operator may also edit by hand. Every other
// line stays as written (comments, other sections, the encoding and the line ends); a key's
// line is replaced where it is (a repeated key keeps only its first line), missing keys are
// added at the section's end and a missing section at the file's end. Values are written in
// double quotes, so that readIniFile gives them back exactly; a line break in a value becomes
// a space. The file is written whole (writeFileAtomically). Any thread.
#include <QList>
#include <QPair>
#include <QString>

namespace quorvel {

// False, with the file untouched, when it is damaged (see readIniFile): the operator's text
// is not replaced by ours. Throws FileWriteError when the file cannot be written.
bool updateIniSection(const QString& path, const QString& section,
                      const QList<QPair<QString, QString>>& values);

}  // namespace quorvel
