# The fonts the tests measure and draw text with: the ones
# scripts/install-deps.sh installs, and no others. The face fontconfig
# matches for a name the machine lacks (Georgia, Consolas, a name nobody
# has) depends on every font the machine has, so a desktop's Noto would take
# Georgia from DejaVu Serif. The test programs (tests/support/TestMain.cpp)
# and the tests that run the program point fontconfig at a configuration of
# their own: fontconfig's rules and those of these packages, without the
# user's and the machine's local ones (they may add folders and preferences),
# and these packages' font files alone, even where another package shares
# their folder. fonts-wine is left out: the measurer adds its folder itself,
# and the tests check that it does.
set(QF_TEST_FONT_PACKAGES fonts-liberation fonts-crosextra-carlito fonts-dejavu-core fonts-ipafont-gothic)
set(QF_TEST_FONTCONFIG_FILE "")

find_program(QF_DPKG_QUERY dpkg-query)
if(NOT QF_DPKG_QUERY)
  message(WARNING "dpkg-query not found: the tests measure text with every font the machine has, "
                  "and those that expect a name the machine lacks to match a DejaVu face may fail")
  return()
endif()

set(rules "")
set(fonts "")
foreach(package fontconfig-config ${QF_TEST_FONT_PACKAGES})
  execute_process(COMMAND ${QF_DPKG_QUERY} -L ${package} OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(WARNING "${package} is not installed (scripts/install-deps.sh installs it): tests that measure text will fail")
    continue()
  endif()
  string(REPLACE "\n" ";" listing "${listing}")
  foreach(path IN LISTS listing)
    if(path MATCHES "^/etc/fonts/conf\\.d/[^/]*\\.conf$" AND NOT path MATCHES "/5[01]-(user|local)\\.conf$")
      list(APPEND rules ${path})
    elseif(path MATCHES "\\.(ttf|otf|ttc)$")
      list(APPEND fonts ${path})
    endif()
  endforeach()
endforeach()
# In the order fontconfig reads its conf.d.
list(SORT rules)

set(conf "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n")
string(APPEND conf "<!-- Made by cmake/TestFonts.cmake: the fonts scripts/install-deps.sh installs, alone. -->\n<fontconfig>\n")
foreach(rule IN LISTS rules)
  string(APPEND conf "  <include ignore_missing=\"yes\">${rule}</include>\n")
endforeach()
# No folder but these, whatever a rule above added.
string(APPEND conf "  <reset-dirs/>\n")
set(folders "")
foreach(font IN LISTS fonts)
  get_filename_component(folder ${font} DIRECTORY)
  list(APPEND folders ${folder})
endforeach()
list(REMOVE_DUPLICATES folders)
string(APPEND conf "  <selectfont>\n    <rejectfont>\n")
foreach(folder IN LISTS folders)
  string(APPEND conf "      <glob>${folder}/*</glob>\n")
endforeach()
string(APPEND conf "    </rejectfont>\n    <acceptfont>\n")
foreach(font IN LISTS fonts)
  string(APPEND conf "      <glob>${font}</glob>\n")
endforeach()
string(APPEND conf "    </acceptfont>\n  </selectfont>\n")
foreach(folder IN LISTS folders)
  string(APPEND conf "  <dir>${folder}</dir>\n")
endforeach()
# The system's caches of these folders are read; a missing one is written
# where the user's caches go.
string(APPEND conf "  <cachedir>/var/cache/fontconfig</cachedir>\n  <cachedir prefix=\"xdg\">fontconfig</cachedir>\n")
string(APPEND conf "</fontconfig>\n")

set(QF_TEST_FONTCONFIG_FILE ${CMAKE_BINARY_DIR}/tests/fonts.conf)
file(CONFIGURE OUTPUT ${QF_TEST_FONTCONFIG_FILE} CONTENT "${conf}")
