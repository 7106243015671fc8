/* A program outside the project, built against the installed header and
 * library: it finds the one drive, reads its lock state, and reads back the
 * error of a call with a buffer too short for its record. */
#include <orselctrl.h>
#include <stdio.h>
#include <string.h>

int main(void) {
  uint8_t status[36];
  uint8_t error[8];
  uint32_t errorCode;
  ORSEL_HANDLE handle;

  printf("devices %u\n", (unsigned)ORSEL_SearchDevices());
  handle = ORSEL_GetDeviceHandle(0);
  if (handle == 0 || !ORSEL_GetDeviceStatus(handle, status, sizeof status)) {
    return 1;
  }
  printf("lock state %u\n", status[33] & 7u);
  if (ORSEL_GetDeviceStatus(handle, status, 4)) {
    return 1;
  }
  ORSEL_GetErrorInfo(handle, error);
  memcpy(&errorCode, error, sizeof errorCode);
  printf("short buffer error %u\n", (unsigned)errorCode);
  return 0;
}
