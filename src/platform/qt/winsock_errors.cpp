/*
 * Translates socket and name-lookup failures into Winsock numbers with two stateless switches.
 * Lookup results have their own cases, except EAI_SYSTEM, which hands the caller's errno on to the
 * socket table. That errno must therefore be saved before another call can change it.
 */
#include "platform/qt/winsock_errors.h"

#include <cerrno>

#include <netdb.h>

namespace zel {

int WinsockErrorOfErrno(int error) {
  switch (error) {
    case 0: return 0;
    case EINTR: return 10004;
    case EBADF: return 10009;
    case EACCES: return 10013;
    case EFAULT: return 10014;
    case EINVAL: return 10022;
    case EMFILE: return 10024;
    // On Linux EWOULDBLOCK is the same number as EAGAIN, so this case covers both, and a second
    // label would not compile.
    case EAGAIN: return 10035;
    case EINPROGRESS: return 10036;
    case EALREADY: return 10037;
    case ENOTSOCK: return 10038;
    case EDESTADDRREQ: return 10039;
    case EMSGSIZE: return 10040;
    case EPROTOTYPE: return 10041;
    case ENOPROTOOPT: return 10042;
    case EPROTONOSUPPORT: return 10043;
    case ESOCKTNOSUPPORT: return 10044;
    case EOPNOTSUPP: return 10045;
    case EPFNOSUPPORT: return 10046;
    case EAFNOSUPPORT: return 10047;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return 10050;
    case ENETUNREACH: return 10051;
    case ENETRESET: return 10052;
    case ECONNABORTED: return 10053;
    // Writing to a connection the peer has reset.
    case EPIPE:
    case ECONNRESET: return 10054;
    case ENOBUFS:
    case ENOMEM: return 10055;
    case EISCONN: return 10056;
    case ENOTCONN: return 10057;
    case ESHUTDOWN: return 10058;
    case ETOOMANYREFS: return 10059;
    case ETIMEDOUT: return 10060;
    case ECONNREFUSED: return 10061;
    case ELOOP: return 10062;
    case ENAMETOOLONG: return 10063;
    case EHOSTDOWN: return 10064;
    case EHOSTUNREACH: return 10065;
    case ENOTEMPTY: return 10066;
    case EUSERS: return 10068;
    case EDQUOT: return 10069;
    case ESTALE: return 10070;
    case EREMOTE: return 10071;
    // An unlisted errno, such as ENOENT, gives the same 0 as success, so whether the call failed
    // has to be known from the call itself.
    default: return 0;
  }
}

int WinsockErrorOfResolver(int result, int error) {
  switch (result) {
    case 0: return 0;
    case EAI_NONAME: return 11001;  // host not found
#ifdef EAI_NODATA
    // This code and EAI_ADDRFAMILY are extensions that the headers may not define, hence the
    // guards.
    case EAI_NODATA: return 11004;  // the name has no address
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY: return 11004;
#endif
    case EAI_AGAIN: return 11002;  // try again
    case EAI_FAIL: return 11003;   // no recovery
    case EAI_MEMORY: return 10055;
    case EAI_FAMILY: return 10047;
    case EAI_SOCKTYPE: return 10044;
    // With ECONNREFUSED in error, for example, the result is 10061; an errno that table doesn't
    // list gives 0 here, not 11003.
    case EAI_SYSTEM: return WinsockErrorOfErrno(error);
    // Unlike the errno table, an unknown lookup result still counts as a failure.
    default: return 11003;
  }
}

}  // namespace zel
