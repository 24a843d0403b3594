#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// Root passes every file permission check, so a folder made read-only or a file made unreadable
// with chmod would not stop a test run as root. For its lifetime this takes from the calling
// thread the two capabilities that override those checks, so the thread meets file modes as a
// normal user does; for a normal user it changes nothing. Only the effective set is lowered, so
// the capabilities come back afterwards. The application does its file work on the UI thread,
// which is the thread that creates this.
class EnforcedPermissions {
public:
    EnforcedPermissions() {
        syscall(SYS_capget, &m_header, m_saved);
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        syscall(SYS_capset, &m_header, lowered);
    }
    ~EnforcedPermissions() { syscall(SYS_capset, &m_header, m_saved); }
    EnforcedPermissions(const EnforcedPermissions &) = delete;
    EnforcedPermissions &operator=(const EnforcedPermissions &) = delete;

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
};
