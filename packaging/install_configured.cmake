# Writes the files that name installed paths, for the prefix of this install.
set(prefix "${CMAKE_INSTALL_PREFIX}")
# file(INSTALL) adds DESTDIR itself.
set(root "${prefix}")

set(ORSEL_BIN "${prefix}/${ORSEL_BINDIR}/orsel")
configure_file("${ORSEL_SOURCE_DIR}/orsel-remind.service.in" "${ORSEL_STAGE}/orsel-remind.service" @ONLY)
configure_file("${ORSEL_SOURCE_DIR}/orsel-watch.service.in" "${ORSEL_STAGE}/orsel-watch.service" @ONLY)
if(IS_ABSOLUTE "${ORSEL_USER_UNIT_DIR}")
  file(INSTALL "${ORSEL_STAGE}/orsel-remind.service" "${ORSEL_STAGE}/orsel-watch.service"
       DESTINATION "${ORSEL_USER_UNIT_DIR}")
else()
  file(INSTALL "${ORSEL_STAGE}/orsel-remind.service" "${ORSEL_STAGE}/orsel-watch.service"
       DESTINATION "${root}/${ORSEL_USER_UNIT_DIR}")
endif()

if(NOT ORSEL_DESKTOP)
  return()
endif()
set(ORSEL_SETTINGS_PROGRAM "${prefix}/${ORSEL_PROGRAM_DIR}/Settings")
set(ORSEL_AUTH_PROGRAM "${prefix}/${ORSEL_PROGRAM_DIR}/Auth")
set(ORSEL_SETTINGS_LAUNCHER "${prefix}/${ORSEL_BINDIR}/orsel-settings")
set(ORSEL_SETTINGS_ADMIN_LAUNCHER "${prefix}/${ORSEL_BINDIR}/orsel-settings-admin")
set(ORSEL_AUTH_LAUNCHER "${prefix}/${ORSEL_BINDIR}/orsel-auth")
set(ORSEL_LOCALE_DIR "${prefix}/${ORSEL_LOCALEDIR}")

set(ORSEL_PROGRAM "${ORSEL_SETTINGS_PROGRAM}")
configure_file("${ORSEL_SOURCE_DIR}/orsel-launcher.in" "${ORSEL_STAGE}/orsel-settings" @ONLY)
set(ORSEL_PROGRAM "${ORSEL_AUTH_PROGRAM}")
configure_file("${ORSEL_SOURCE_DIR}/orsel-launcher.in" "${ORSEL_STAGE}/orsel-auth" @ONLY)
configure_file("${ORSEL_SOURCE_DIR}/orsel-settings-admin.in" "${ORSEL_STAGE}/orsel-settings-admin" @ONLY)
configure_file("${ORSEL_SOURCE_DIR}/orsel-settings.desktop.in" "${ORSEL_STAGE}/orsel-settings.desktop" @ONLY)
configure_file("${ORSEL_SOURCE_DIR}/orsel-auth.desktop.in" "${ORSEL_STAGE}/orsel-auth.desktop" @ONLY)
configure_file("${ORSEL_SOURCE_DIR}/org.orsel.settings.policy.in" "${ORSEL_STAGE}/org.orsel.settings.policy" @ONLY)
file(INSTALL "${ORSEL_STAGE}/orsel-settings" "${ORSEL_STAGE}/orsel-settings-admin" "${ORSEL_STAGE}/orsel-auth"
     DESTINATION "${root}/${ORSEL_BINDIR}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(INSTALL "${ORSEL_STAGE}/orsel-settings.desktop" "${ORSEL_STAGE}/orsel-auth.desktop"
     DESTINATION "${root}/${ORSEL_DATADIR}/applications")
file(INSTALL "${ORSEL_STAGE}/org.orsel.settings.policy" DESTINATION "${root}/${ORSEL_DATADIR}/polkit-1/actions")
