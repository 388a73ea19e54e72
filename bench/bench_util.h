#pragma once
// Helpers shared by the benchmarks: percentiles of a sample and the JSON line they print.
#include <QJsonObject>
#include <QString>
#include <vector>

namespace quorvel::bench {

double percentile(std::vector<double> samples, double p);  // p in [0, 1], nearest rank

// {"name":…,"median":…,"p90":…,"unit":…,"threads":…,"input":…} plus `extra`, one line.
void report(const QString& name, const std::vector<double>& samples, const QString& unit,
            int threads, const QString& input, const QJsonObject& extra = {});

// Peak resident memory of this process in megabytes.
double peakMemoryMb();

// Resident memory now, and the peak since the last resetPeakResident(), in megabytes (Linux;
// 0 where /proc is missing).
double residentMb();
double peakResidentMb();
void resetPeakResident();

// Makes camera 0 a 30 fps 1280 × 720 video of the test portrait written into `folder`
// (QUORVEL_CAMERA). False, with a message on stderr, when the video cannot be written.
bool usePortraitVideoCamera(const QString& folder);

// QUORVEL_BENCH_SECONDS when it is a positive number, otherwise `fallback`.
int benchSeconds(int fallback);

}  // namespace quorvel::bench
