# Installs the desktop entry for the prefix being installed to, with the program's absolute path in its
# Exec line: the session's PATH need not hold the folder the program went to (~/.local/bin, say), and
# the prefix is known only now (`cmake --install --prefix`). The entry is written straight into its
# folder, never into the build folder, which the user installing may not be able to write. Set by the
# install rule:
#   QUENDREL_BINDIR, QUENDREL_DATADIR  the install folders, relative to the prefix or absolute
#   QUENDREL_TEMPLATE                  the entry, with @QUENDREL_EXEC@ where the command goes
# A relative prefix is taken from the folder the install runs in, as file(INSTALL) takes it.
get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
if(IS_ABSOLUTE "${QUENDREL_BINDIR}")
  set(program "${QUENDREL_BINDIR}/quendrel")
else()
  set(program "${prefix}/${QUENDREL_BINDIR}/quendrel")
endif()
if(IS_ABSOLUTE "${QUENDREL_DATADIR}")
  set(applications "${QUENDREL_DATADIR}/applications")
else()
  set(applications "${prefix}/${QUENDREL_DATADIR}/applications")
endif()

# The path as one Exec argument in double quotes: ", `, $ and \ get a backslash and % is doubled; then
# the line is escaped once more as a desktop-entry string, which doubles every backslash again.
string(REPLACE "\\" "\\\\\\\\" quoted "${program}")
string(REPLACE "\"" "\\\\\"" quoted "${quoted}")
string(REPLACE "`" "\\\\`" quoted "${quoted}")
string(REPLACE "$" "\\\\$" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
set(QUENDREL_EXEC "\"${quoted}\"")

# As file(INSTALL) would place it: under DESTDIR when one is given (a package being staged), readable
# by every user, and listed among the installed files. It replaces an older entry in one rename.
set(entry "$ENV{DESTDIR}${applications}/quendrel.desktop")
message(STATUS "Installing: ${entry}")
file(READ "${QUENDREL_TEMPLATE}" template)
file(CONFIGURE OUTPUT "${entry}" CONTENT "${template}" @ONLY)
file(CHMOD "${entry}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
