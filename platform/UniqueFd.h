// The one owner of a file descriptor: it closes the descriptor exactly once, whichever way its
// scope ends, and hands it on only by move.
#pragma once

namespace plat {

class CUniqueFd {
public:
    CUniqueFd() = default;
    explicit CUniqueFd(int fd) : m_fd(fd) {}
    ~CUniqueFd() { Reset(); }
    CUniqueFd(CUniqueFd&& other) noexcept : m_fd(other.Release()) {}
    CUniqueFd& operator=(CUniqueFd&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    CUniqueFd(const CUniqueFd&) = delete;
    CUniqueFd& operator=(const CUniqueFd&) = delete;

    int Get() const { return m_fd; }
    bool IsValid() const { return m_fd >= 0; }
    explicit operator bool() const { return IsValid(); }
    // Gives the descriptor up without closing it.
    int Release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    // Closes the held descriptor (if any) and takes fd.
    void Reset(int fd = -1);
    // Closes now and says whether the close succeeded (a delayed write error shows here, errno
    // tells which). The descriptor is gone either way: a failed close is never repeated.
    bool Close();

private:
    int m_fd = -1;
};

}  // namespace plat
