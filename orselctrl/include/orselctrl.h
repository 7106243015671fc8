/* Device-control interface of the Orsel drive.
 *
 * Every argument is a 32-bit integer or a pointer to a byte buffer the caller
 * owns and that is used only during the call; every result is a 32-bit
 * integer. Apart from the search, the handle request and GetErrorInfo, an
 * operation answers 0 on failure, and GetErrorInfo then describes it. */
#ifndef ORSELCTRL_H
#define ORSELCTRL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define ORSEL_API __attribute__((visibility("default")))
#else
#define ORSEL_API
#endif

typedef uint32_t ORSEL_HANDLE; /* 0 = none */

ORSEL_API uint32_t ORSEL_SearchDevices(void);
ORSEL_API ORSEL_HANDLE ORSEL_GetDeviceHandle(uint32_t index);
ORSEL_API int32_t ORSEL_GetDeviceStatus(ORSEL_HANDLE h, uint8_t* status, uint32_t size);
ORSEL_API int32_t ORSEL_GetAreaInfos(ORSEL_HANDLE h, uint8_t* table, uint32_t size);
ORSEL_API int32_t ORSEL_GetTimeStatus(ORSEL_HANDLE h, uint8_t* record, uint32_t size, uint32_t reserved);
ORSEL_API int32_t ORSEL_GetErrorInfo(ORSEL_HANDLE h, uint8_t* error /* 8 bytes */);
ORSEL_API int32_t ORSEL_SetCurrentTime(ORSEL_HANDLE h, const uint8_t* clock, uint32_t size);
ORSEL_API int32_t ORSEL_SetAreaInfos(ORSEL_HANDLE h, const uint8_t* entries, uint32_t size,
                                     uint32_t reserved);
ORSEL_API int32_t ORSEL_ResetAreaInfos(ORSEL_HANDLE h, uint32_t a, uint32_t b);
ORSEL_API int32_t ORSEL_SetEncryptionInfo(ORSEL_HANDLE h, uint32_t a, uint32_t b, uint32_t c);
ORSEL_API int32_t ORSEL_ClearEncryptionInfo(ORSEL_HANDLE h, uint32_t a, uint32_t b);
ORSEL_API int32_t ORSEL_SetAuthInfo_L1(ORSEL_HANDLE h, const uint8_t* key /* 32 */, uint32_t a, uint32_t b,
                                       uint32_t retryLimit, uint32_t c, uint32_t d, uint32_t e);
ORSEL_API int32_t ORSEL_ChangeAuthInfo_L1(ORSEL_HANDLE h, const uint8_t* newKey, const uint8_t* currentKey,
                                          uint32_t a, uint32_t b, uint32_t retryLimit, uint32_t c, uint32_t d,
                                          uint32_t e);
ORSEL_API int32_t ORSEL_Authenticate(ORSEL_HANDLE h, uint32_t a, const uint8_t* key /* 32 */);
ORSEL_API int32_t ORSEL_Logout(ORSEL_HANDLE h);
ORSEL_API int32_t ORSEL_SetErasePeriod(ORSEL_HANDLE h, uint32_t seconds);
ORSEL_API int32_t ORSEL_SetIdleLockPeriod(ORSEL_HANDLE h, uint32_t seconds);
ORSEL_API int32_t ORSEL_ReconnectDevice(ORSEL_HANDLE h);

#ifdef __cplusplus
}
#endif

#endif /* ORSELCTRL_H */
