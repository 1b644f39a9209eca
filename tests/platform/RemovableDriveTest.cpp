/*
 * Tests whether a file is found to lie on a removable drive, using a small copy of the sysfs
 * layout in a temporary folder. The probe file is real and so is its device number, but Attach
 * decides which disk that number leads to, so no special hardware is needed. Attach may be called
 * once per test, since it creates the link for that number.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/system/RemovableDrive.h"

namespace {

namespace fs = std::filesystem;

// A miniature sysfs in which the device of a real file is attached wherever a test says.
class FakeSysfs : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        m_root = fs::path(testing::TempDir()) / ("sysfs-" + std::to_string(getpid()));
        fs::create_directories(m_root / "dev/block");
        m_file = m_root / "probe";
        std::ofstream(m_file) << "x";
        struct stat info {};
        ASSERT_EQ(stat(m_file.c_str(), &info), 0);
        // Builds the name sysfs uses below dev/block: major 8 and minor 1 give 8:1.
        m_deviceNumber = std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev));
    }
    void TearDown() override { fs::remove_all(m_root); }

    // Places the file's device at `disk` (a path below devices/), as partition 1 when `partition` is set.
    void Attach(const std::string& disk, bool partition, const char* removable) {
        const fs::path diskPath = m_root / "devices" / disk;
        fs::create_directories(diskPath);
        std::ofstream(diskPath / "removable") << removable << "\n";
        fs::path device = diskPath;
        if (partition) {
            // A partition is a folder inside its disk's folder, such as sda/sda1. The removable
            // file is written for the disk only, so from a partition it has to be looked for one
            // level up.
            device = diskPath / (diskPath.filename().string() + "1");
            fs::create_directories(device);
            std::ofstream(device / "partition") << "1\n";
        }
        fs::create_directory_symlink(device, m_root / "dev/block" / m_deviceNumber);
    }

    bool Probe() const { return plat::IsOnRemovableDrive(m_file.string(), m_root.string()); }

    fs::path m_root;
    fs::path m_file;
    std::string m_deviceNumber;
};

TEST_F(FakeSysfs, AFixedInternalDiskIsNotRemovable) {
    Attach("pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda", true, "0");
    EXPECT_FALSE(Probe());
}

TEST_F(FakeSysfs, ADiskThatReportsItselfRemovableIs) {
    Attach("pci0000:00/0000:00:17.0/ata2/host1/target1:0:0/1:0:0:0/block/sdb", true, "1");
    EXPECT_TRUE(Probe());
}

TEST_F(FakeSysfs, AFixedDiskOnTheUsbBusCountsAsRemovable) {
    // The disk itself reports 0, so only the usb2 part of its path can make it count.
    Attach("pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdc", true, "0");
    EXPECT_TRUE(Probe());
}

TEST_F(FakeSysfs, AWholeDiskWithoutPartitionsIsReadDirectly) {
    Attach("pci0000:00/0000:00:14.0/mmc_host/mmc0/mmc0:0001/block/mmcblk0", false, "1");
    EXPECT_TRUE(Probe());
}

TEST_F(FakeSysfs, UnknownDevicesAndMissingPathsAreNotRemovable) {
    // Nothing is attached yet, so the file's device number has no link to follow.
    EXPECT_FALSE(Probe());
    // Now the device would count as removable, so the two refusals below are due to the paths
    // alone.
    Attach("pci0000:00/0000:00:14.0/usb1/1-1/block/sdd", true, "1");
    EXPECT_FALSE(plat::IsOnRemovableDrive((m_root / "missing").string(), m_root.string()));
    EXPECT_FALSE(plat::IsOnRemovableDrive("", m_root.string()));
}

}  // namespace
