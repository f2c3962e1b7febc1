// A one-connection HTTP server on 127.0.0.1 for the tests of the client and the crash upload.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace OrvoTest {

// Accepts one connection, reads the request (headers and a body by its Content-Length), answers
// with scripted pieces, then closes or keeps the connection open until the client closes it.
class TestServer {
public:
    struct Script {
        std::vector<std::string> pieces;
        bool closeAfter = true;
        bool answer = true; // false: never answer, wait for the client to go away
        int answerAfterMs = 0; // how long the request waits for its answer
        int waitForClientMs = 5000; // how long the server waits for the connection and each piece
        bool holdAnswer = false; // answer only once the test calls Release()
    };

    explicit TestServer(Script script) : mScript(std::move(script))
    {
        mListen = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(mListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(mListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(mListen, 1);
        socklen_t len = sizeof addr;
        ::getsockname(mListen, reinterpret_cast<sockaddr*>(&addr), &len);
        mPort = ntohs(addr.sin_port);
        mThread = std::thread([this] { Serve(); });
    }

    ~TestServer()
    {
        mStop = true;
        mThread.join();
        ::close(mListen);
    }

    int Port() const { return mPort; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(mPort) + path; }

    std::string Request()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mRequest;
    }
    bool SawClientClose() const { return mClientClosed; }
    void Release() { mReleased = true; }

private:
    // Waits at most a few seconds for anything, so a broken client cannot hang the test.
    bool WaitReadable(int fd)
    {
        for (int i = 0; i < mScript.waitForClientMs / 10 && !mStop; ++i) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 10) > 0)
                return true;
        }
        return false;
    }

    void Serve()
    {
        if (!WaitReadable(mListen))
            return;
        int fd = ::accept(mListen, nullptr, nullptr);
        if (fd < 0)
            return;
        std::string got;
        size_t need = std::string::npos;
        while (need == std::string::npos || got.size() < need) {
            if (!WaitReadable(fd))
                break;
            char buf[512];
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            got.append(buf, size_t(n));
            size_t end = got.find("\r\n\r\n");
            if (end != std::string::npos && need == std::string::npos) {
                size_t body = 0;
                size_t cl = got.find("Content-Length: ");
                if (cl != std::string::npos && cl < end)
                    body = std::stoul(got.substr(cl + 16));
                need = end + 4 + body;
            }
        }
        {
            std::lock_guard<std::mutex> lock(mLock);
            mRequest = got;
        }
        while (mScript.holdAnswer && !mReleased && !mStop)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (mScript.answer) {
            std::this_thread::sleep_for(std::chrono::milliseconds(mScript.answerAfterMs));
            for (const std::string& piece : mScript.pieces) {
                ::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL);
                std::this_thread::sleep_for(std::chrono::milliseconds(15));
            }
        }
        if (!mScript.closeAfter || !mScript.answer) {
            // Keep the connection until the client closes it (or the test ends).
            while (WaitReadable(fd)) {
                char buf[64];
                if (::recv(fd, buf, sizeof buf, 0) <= 0) {
                    mClientClosed = true;
                    break;
                }
            }
        }
        ::close(fd);
    }

    Script mScript;
    int mListen = -1;
    int mPort = 0;
    std::thread mThread;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mClientClosed{false};
    std::atomic<bool> mReleased{false};
    std::mutex mLock;
    std::string mRequest;
};

} // namespace OrvoTest
