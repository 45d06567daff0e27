#include "ScanNameReservations.h"

#include "ScanFileNames.h"

#include <QMutex>
#include <QSet>

namespace ScanNameReservations {

namespace {

QMutex reservationsMutex;
QSet<QString> reservedPaths; // case-folded: one rule on every platform, Windows' file systems ignore case

} // namespace

Reserved reserveFree(const QString &folder, const QString &bare, const std::function<bool(const QString &path)> &onDisk)
{
    const auto pathOf = [&folder](const QString &name) { return folder + QLatin1Char('/') + name; };
    QMutexLocker lock(&reservationsMutex);
    const QString name = ScanFileNames::freeName(bare, [&](const QString &candidate) {
        const QString path = pathOf(candidate);
        return reservedPaths.contains(path.toCaseFolded()) || onDisk(path);
    });
    const QString key = pathOf(name).toCaseFolded();
    reservedPaths.insert(key);
    Hold hold(nullptr, [key](void *) {
        QMutexLocker release(&reservationsMutex);
        reservedPaths.remove(key);
    });
    return {pathOf(name), std::move(hold)};
}

} // namespace ScanNameReservations
