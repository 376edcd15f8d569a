# Installs the documentation in PREFIX/share/doc/quillfen as the checkout
# holds it (README.md, docs/, examples/), so that the links between them hold
# there too. Run at install time (CMAKE_INSTALL_PREFIX is the prefix then),
# with QF_SOURCE_DIR the checkout and QF_STAGE a folder for the copies made.
# What names a place in the checkout is written for the install: each
# example's first lines run the installed program on the installed example,
# and the reference's links to the help pages lead into the installed data
# folder, PREFIX/share/quillfen.
set(doc "${CMAKE_INSTALL_PREFIX}/share/doc/quillfen")
set(program "${CMAKE_INSTALL_PREFIX}/bin/quillfen")
set(examples "${doc}/examples")
# A prefix with blanks is quoted for the shell.
if(CMAKE_INSTALL_PREFIX MATCHES "[ \t]")
  set(program "\"${program}\"")
endif()

# Concurrent installs into other prefixes each have their own copies.
string(MD5 stage_name "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(stage "${QF_STAGE}/${stage_name}")
file(REMOVE_RECURSE "${stage}")

function(qf_install_doc source destination)
  get_filename_component(name "${source}" NAME)
  file(READ "${source}" text)
  foreach(pair IN LISTS ARGN)
    string(REPLACE "=>" ";" parts "${pair}")
    list(GET parts 0 from)
    list(GET parts 1 to)
    string(REPLACE "${from}" "${to}" text "${text}")
  endforeach()
  file(WRITE "${stage}/${destination}/${name}" "${text}")
  file(INSTALL DESTINATION "${doc}/${destination}" TYPE FILE FILES "${stage}/${destination}/${name}")
endfunction()

qf_install_doc("${QF_SOURCE_DIR}/README.md" ".")
file(GLOB references "${QF_SOURCE_DIR}/docs/*.md")
foreach(reference ${references})
  # From PREFIX/share/doc/quillfen/docs to PREFIX/share/quillfen/help.
  qf_install_doc("${reference}" "docs" "../resources/help/=>../../../quillfen/help/")
endforeach()
file(GLOB scenarios "${QF_SOURCE_DIR}/examples/*.qfs")
foreach(scenario ${scenarios})
  get_filename_component(name "${scenario}" NAME)
  if(examples MATCHES "[ \t]")
    set(installed "\"${examples}/${name}\"")
  else()
    set(installed "${examples}/${name}")
  endif()
  qf_install_doc("${scenario}" "examples"
                 "build/app/quillfen run examples/${name}=>${program} run ${installed}"
                 "--out build/examples=>--out quillfen-examples")
endforeach()
