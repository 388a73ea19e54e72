#pragma once
// Where each exported photo goes inside an export folder: one sub-folder per class code (the
// photo's student's, found in the roster by the photo's path; photos of no roster student
// stay at the top), named by the preset's rule. Names that would repeat inside one folder get
// "_2", "_3", … so that no export overwrites another.
//
// A pure function, safe on any thread.
#include <QList>
#include <QString>
#include <QStringList>

#include "models/student.h"
#include "export/export_presets.h"

namespace quorvel {

struct ExportTarget {
    QString photo;         // the saved photo
    QString relativePath;  // "71/2024001.jpg", "证件照_20240901_101500.jpg"
};

QList<ExportTarget> planExport(const QStringList& photos, ExportNaming naming,
                               const QList<StudentPtr>& roster);

}  // namespace quorvel
