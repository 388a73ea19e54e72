#pragma once
// One station per user profile: two stations on one roster would each write the other's
// files and lose the other's marks. The running station holds a lock file in the settings
// folder for its whole run (a station that was killed leaves a stale lock, which the next
// start takes over) and listens on a local socket named after that folder. A second start
// asks the first to bring its window forward, says "Quorvel 已在运行" and ends without
// touching the roster or the photos. UI thread; the claim lives as long as the station.
#include <QLocalServer>
#include <QLockFile>
#include <memory>

namespace quorvel {

class StationClaim {
public:
    // Claims the station for this process: nothing when another station of this user
    // profile runs (it has been asked to come forward, and the operator told).
    static std::unique_ptr<StationClaim> take();

    StationClaim(const StationClaim&) = delete;
    StationClaim& operator=(const StationClaim&) = delete;

private:
    explicit StationClaim(const QString& lockPath);

    QLockFile m_lock;
    // Brings the station's window forward when a second start connects.
    QLocalServer m_server;
};

}  // namespace quorvel
