#pragma once
// How the station names a roster student aloud: by name, and by number and name when another
// student of the roster has the same name, so that two 王伟 are never called alike.
#include <QList>
#include <QString>

#include "models/student.h"

namespace quorvel {

// "王伟", or "3 号 王伟" when the name is not unique in `roster`.
QString spokenName(const Student& student, const QList<StudentPtr>& roster);
// "请拍摄 王伟", or "请 3 号 王伟 拍照".
QString callText(const Student& student, const QList<StudentPtr>& roster);
// "王伟拍摄完成", or "3 号 王伟拍摄完成".
QString doneText(const Student& student, const QList<StudentPtr>& roster);

}  // namespace quorvel
