# Installs the desktop entry for the prefix being installed to, with the program's absolute path in its
# Exec line: the session's PATH need not hold the folder the program went to (~/.local/bin, say), and
# the prefix is known only now (`cmake --install --prefix`). Set by the install rule:
#   QUENDREL_BINDIR, QUENDREL_DATADIR  the install folders, relative to the prefix or absolute
#   QUENDREL_TEMPLATE                  the entry, with @QUENDREL_EXEC@ where the command goes
#   QUENDREL_WORK_FOLDER               where the entry is written before it is installed
if(IS_ABSOLUTE "${QUENDREL_BINDIR}")
  set(program "${QUENDREL_BINDIR}/quendrel")
else()
  set(program "${CMAKE_INSTALL_PREFIX}/${QUENDREL_BINDIR}/quendrel")
endif()
if(IS_ABSOLUTE "${QUENDREL_DATADIR}")
  set(applications "${QUENDREL_DATADIR}/applications")
else()
  set(applications "${CMAKE_INSTALL_PREFIX}/${QUENDREL_DATADIR}/applications")
endif()

# The path as one Exec argument in double quotes: ", `, $ and \ get a backslash and % is doubled; then
# the line is escaped once more as a desktop-entry string, which doubles every backslash again.
string(REPLACE "\\" "\\\\\\\\" quoted "${program}")
string(REPLACE "\"" "\\\\\"" quoted "${quoted}")
string(REPLACE "`" "\\\\`" quoted "${quoted}")
string(REPLACE "$" "\\\\$" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
set(QUENDREL_EXEC "\"${quoted}\"")

# One folder per prefix, so that installs to two prefixes at once do not meet.
string(MD5 prefix_key "${CMAKE_INSTALL_PREFIX}")
set(entry "${QUENDREL_WORK_FOLDER}/${prefix_key}/quendrel.desktop")
configure_file("${QUENDREL_TEMPLATE}" "${entry}" @ONLY)
file(INSTALL DESTINATION "${applications}" TYPE FILE FILES "${entry}")
