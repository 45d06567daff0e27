#pragma once

#include <QtGlobal>

namespace Dmtp::Flags {

constexpr quint16 Close = 0;
constexpr quint16 HandshakeRequest = 1;
constexpr quint16 HandshakeResponse = 2;
constexpr quint16 ResetIdRequest = 3;
constexpr quint16 ResetIdResponse = 4;
constexpr quint16 PingRequest = 5;
constexpr quint16 PingResponse = 6;
constexpr quint16 CreateChannelRequest = 7;
constexpr quint16 CreateChannelResponse = 8;
constexpr quint16 ChannelData = 9;
// 10 to 19 belong to the core and are dropped unread.
constexpr quint16 FirstCoreReserved = 10;
constexpr quint16 FirstApplication = 20;

// The file-transfer feature at its default offset of 30.
constexpr quint16 PullFileResourceInfoRequest = 30;
constexpr quint16 PullFileResourceInfoResponse = 31;
constexpr quint16 PullFileSectionRequest = 32;
constexpr quint16 PullFileSectionResponse = 33;
constexpr quint16 PushFileResourceInfoRequest = 34;
constexpr quint16 PushFileResourceInfoResponse = 35;
constexpr quint16 PushFileSectionRequest = 36;
constexpr quint16 PushFileSectionResponse = 37;
constexpr quint16 FinishedFileResourceInfoRequest = 38;
constexpr quint16 FinishedFileResourceInfoResponse = 39;
constexpr quint16 PullSmallFileRequest = 40;
constexpr quint16 PullSmallFileResponse = 41;
constexpr quint16 PushSmallFileRequest = 42;
constexpr quint16 PushSmallFileResponse = 43;

constexpr bool isFileTransfer(quint16 flag) { return flag >= 30 && flag <= 43; }

} // namespace Dmtp::Flags
