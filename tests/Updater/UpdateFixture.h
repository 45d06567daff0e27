#pragma once

#include "InstalledLayout.h"
#include "PackageBuilder.h"
#include "ReleaseFeed.h"

#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

// A temporary installed copy (root/Update, root/current/ with its manifest, root/packages/ with
// the installed release's package) and a feed folder beside it.
struct UpdateFixture {
    static constexpr const char *Id = "TamSel";
    static constexpr const char *MainExe = "TamSel.exe";

    QTemporaryDir temp;
    std::filesystem::path root = std::filesystem::path(temp.path().toStdString()) / "install";
    std::filesystem::path feed = std::filesystem::path(temp.path().toStdString()) / "feed";

    explicit UpdateFixture(const std::string &installedVersion = "1.0.0", const std::string &channel = "win")
    {
        using namespace PackageBuilder;
        writeFile(root / Updater::helperFileName(), "#!/bin/sh\n");
        writeFile(root / "current" / "sq.version", manifestXml(Id, installedVersion, MainExe, channel));
        writeFile(root / "current" / MainExe, "program " + installedVersion);
        std::filesystem::create_directories(root / "packages");
        writePackage(root / "packages" / (std::string(Id) + "-" + installedVersion + "-full.nupkg"), Id,
                     installedVersion, MainExe);
        std::filesystem::create_directories(feed);
    }

    // Puts in a helper that only writes down how it was called (helper-args.txt in the root);
    // one that stays waits two seconds before it ends.
    void useRecordingHelper(bool stays = false) const
    {
        const std::filesystem::path helper = root / Updater::helperFileName();
        std::filesystem::copy_file(RECORDING_HELPER_EXECUTABLE, helper, std::filesystem::copy_options::overwrite_existing);
        if (stays)
            PackageBuilder::writeFile(root / "helper-stays", "");
    }

    Updater::InstalledLayout layout() const { return *Updater::InstalledLayout::forRoot(root); }

    // Puts a full package of `version` into the feed folder; returns its asset as listed.
    nlohmann::json publish(const std::string &version, std::map<std::string, PackageBuilder::Entry> files = {})
    {
        const std::string fileName = std::string(Id) + "-" + version + "-full.nupkg";
        PackageBuilder::writePackage(feed / fileName, Id, version, MainExe, std::move(files));
        return listed(version, fileName);
    }

    // The asset that lists the feed folder's file `fileName` as release `version`, with the
    // file's true size and checksums.
    nlohmann::json listed(const std::string &version, const std::string &fileName) const
    {
        using namespace PackageBuilder;
        const std::string bytes = readFile(feed / fileName);
        return {{"PackageId", Id},
                {"Version", version},
                {"Type", "Full"},
                {"FileName", fileName},
                {"SHA1", hexOf(bytes, QCryptographicHash::Sha1)},
                {"SHA256", hexOf(bytes, QCryptographicHash::Sha256)},
                {"Size", bytes.size()}};
    }

    void writeIndex(const std::vector<nlohmann::json> &assets, const std::string &channel = "win")
    {
        PackageBuilder::writeFile(feed / ("releases." + channel + ".json"), nlohmann::json::object({{"Assets", nlohmann::json(assets)}}).dump());
    }
};
