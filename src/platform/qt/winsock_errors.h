#pragma once

namespace zel {

// The Winsock error number the user sees for a system error number (errno) of a socket call;
// 0 when there is none.
int WinsockErrorOfErrno(int error);
// The Winsock error number for a getaddrinfo result (EAI_*), with errno for EAI_SYSTEM.
int WinsockErrorOfResolver(int result, int error);

}  // namespace zel
