/*
 * Closing side of CUniqueFd: Reset swaps descriptors, Close reports the close.
 */
#include "platform/UniqueFd.h"

#include <unistd.h>

#include <cerrno>

namespace plat {

void CUniqueFd::Reset(int fd) {
    if (m_fd >= 0 && m_fd != fd) {
        // errno is kept, so a destructor's close leaves the caller's error intact.
        const int saved = errno;
        ::close(m_fd);
        errno = saved;
    }
    m_fd = fd;
}

bool CUniqueFd::Close() {
    if (m_fd < 0) return true;
    const int fd = Release();
    return ::close(fd) == 0;
}

}  // namespace plat
