// A file the program cannot read, as a user meets one: its permission bits deny reading. Tests that
// run as root would read it all the same, since root passes by permission bits through two
// capabilities; while this object lives, the calling thread has them off its effective set (they
// stay permitted and come back at the end), so the kernel refuses the read as it does to any user.
// Capabilities belong to the thread: the code under test must read on the thread that made the
// object.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>

namespace testsupport {

class CNoReadOverride {
public:
    CNoReadOverride() {
        if (!Get(m_before)) return;
        __user_cap_data_struct after[2] = {m_before[0], m_before[1]};
        after[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_changed = Set(after);
    }
    ~CNoReadOverride() {
        if (m_changed) Set(m_before);
    }
    CNoReadOverride(const CNoReadOverride&) = delete;
    CNoReadOverride& operator=(const CNoReadOverride&) = delete;

    // Takes every permission off the file; the calling thread can then not open it for reading
    // while the object lives.
    static void DenyReading(const std::filesystem::path& file) {
        std::filesystem::permissions(file, std::filesystem::perms::none);
    }

private:
    static bool Get(__user_cap_data_struct (&data)[2]) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capget, &header, data) == 0;
    }
    static bool Set(__user_cap_data_struct (&data)[2]) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capset, &header, data) == 0;
    }

    __user_cap_data_struct m_before[2]{};
    bool m_changed = false;
};

}  // namespace testsupport
