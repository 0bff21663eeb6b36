# The embedded resource tree, made at build time from the sources in this folder:
#   pictures        rendered from art/svg by MakeArt as art/manifest.txt lists them
#   ICC profiles    built with Little CMS by MakeProfiles
#   translations    compiled by lrelease from translations/*.ts
#   style sheet     Stylessheets/Ui/qss/tessora.qss as it is
#   shipped charts  charts/: chart definitions, references, previews and templates (charts/make_shipped_charts.py);
#                   charts/Forms/: the image-quality test form
#   QC templates    VLTReportTemplate/<report type>/VLTReport.xml, written by reports/make_vlt_templates.py
#   VLT templates   VLTTemplates/<report type>.xml and category.xml, the output-control job templates,
#                   written by the same generator
#   PQ templates    PQTemplates/Fogra_M-Score.xml and category.xml, the image-quality job template, from
#                   the same generator
#   tolerance sets  VLTTolerances/<report type>.xml and T3_wide.xml, and PictalTolerances/T3_wide.xml and
#                   Fogra_M-Score.xml,
#                   written by MakeToleranceSets with the program's own tolerance-file writer
#   PQ templates    PQReportTemplate/<template>/PQReport.xml from reports/PQReportTemplate as they are
#   multicolour     MulticolorData/MulticolorReference.txt, the inks and spectra that charts of more
#   data set        than four inks take their colours from, written by MakeMulticolorReference from
#                   its print model, with the program's own spectrum arithmetic
#                   (app/evaluation/core/SpectralColorimetry.cpp)
#
# tessora_add_resource_tree(<target>) compiles the tree into <target>; it is registered before
# main() runs.
set(TESSORA_RESOURCES_DIR ${CMAKE_CURRENT_LIST_DIR})

find_package(Qt6 REQUIRED COMPONENTS Gui Svg LinguistTools)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LCMS2 REQUIRED IMPORTED_TARGET lcms2)

add_executable(MakeProfiles ${TESSORA_RESOURCES_DIR}/profiles/MakeProfiles.c)
target_link_libraries(MakeProfiles PRIVATE PkgConfig::LCMS2 m)

add_executable(MakeArt ${TESSORA_RESOURCES_DIR}/art/MakeArt.cpp)
target_link_libraries(MakeArt PRIVATE Qt6::Gui Qt6::Svg)

add_executable(MakeToleranceSets ${TESSORA_RESOURCES_DIR}/reports/MakeToleranceSets.cpp)
target_link_libraries(MakeToleranceSets PRIVATE TessoraVltCore)

add_executable(MakeMulticolorReference ${TESSORA_RESOURCES_DIR}/multicolor/MakeMulticolorReference.cpp
  ${PROJECT_SOURCE_DIR}/app/evaluation/core/SpectralColorimetry.cpp)
target_include_directories(MakeMulticolorReference PRIVATE ${CMAKE_BINARY_DIR}/evaluation-core-include)

function(tessora_add_resource_tree target)
  set(tree ${CMAKE_CURRENT_BINARY_DIR}/resource-tree)

  set(profiles)
  foreach(name ISO22028-2_ROMM-RGB OutputCMYK OutputCMYKS1 OutputCMYKS2 OutputCMYKS3 OutputCMYKS4)
    list(APPEND profiles ${tree}/Profiles/${name}.icc)
  endforeach()
  add_custom_command(OUTPUT ${profiles}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${tree}/Profiles
    COMMAND MakeProfiles ${tree}/Profiles
    DEPENDS MakeProfiles
    COMMENT "Building the ICC profiles")

  set(manifest ${TESSORA_RESOURCES_DIR}/art/manifest.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${manifest})
  file(STRINGS ${manifest} lines REGEX "^[^#].*\\|")
  set(pictures)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "\\|.*" "" path "${line}")
    list(APPEND pictures ${tree}/${path})
  endforeach()
  file(GLOB svgs ${TESSORA_RESOURCES_DIR}/art/svg/*.svg)
  add_custom_command(OUTPUT ${pictures}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:MakeArt>
            ${manifest} ${TESSORA_RESOURCES_DIR}/art/svg ${tree}
    COMMAND /usr/bin/python3 ${TESSORA_RESOURCES_DIR}/art/png_to_gif.py ${tree}
    DEPENDS MakeArt ${manifest} ${svgs} ${TESSORA_RESOURCES_DIR}/art/png_to_gif.py
    COMMENT "Rendering the pictures")

  # The QC report template of every report type, from one generator.
  set(generator ${TESSORA_RESOURCES_DIR}/reports/make_vlt_templates.py)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${generator})
  execute_process(COMMAND /usr/bin/python3 ${generator} --list OUTPUT_VARIABLE report_types
    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" report_types "${report_types}")
  set(qc_templates)
  foreach(type IN LISTS report_types)
    list(APPEND qc_templates ${tree}/VLTReportTemplate/${type}/VLTReport.xml)
  endforeach()
  add_custom_command(OUTPUT ${qc_templates}
    COMMAND /usr/bin/python3 ${generator} ${tree}/VLTReportTemplate
    DEPENDS ${generator}
    COMMENT "Writing the QC report templates")
  set(job_templates ${tree}/VLTTemplates/category.xml)
  foreach(type IN LISTS report_types)
    list(APPEND job_templates ${tree}/VLTTemplates/${type}.xml)
  endforeach()
  add_custom_command(OUTPUT ${job_templates}
    COMMAND /usr/bin/python3 ${generator} --job-templates ${tree}/VLTTemplates
    DEPENDS ${generator}
    COMMENT "Writing the output-control job templates")
  set(pq_job_templates ${tree}/PQTemplates/category.xml ${tree}/PQTemplates/Fogra_M-Score.xml)
  add_custom_command(OUTPUT ${pq_job_templates}
    COMMAND /usr/bin/python3 ${generator} --pq-job-templates ${tree}/PQTemplates
    DEPENDS ${generator}
    COMMENT "Writing the image-quality job templates")
  set(tolerance_sets ${tree}/VLTTolerances/T3_wide.xml)
  foreach(type IN LISTS report_types)
    list(APPEND tolerance_sets ${tree}/VLTTolerances/${type}.xml)
  endforeach()
  list(APPEND tolerance_sets ${tree}/PictalTolerances/T3_wide.xml ${tree}/PictalTolerances/Fogra_M-Score.xml)
  add_custom_command(OUTPUT ${tolerance_sets}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${tree}/VLTTolerances ${tree}/PictalTolerances
    COMMAND MakeToleranceSets ${tree}/VLTTolerances ${tree}/PictalTolerances
    DEPENDS MakeToleranceSets
    COMMENT "Writing the shipped tolerance sets")

  set(multicolor ${tree}/MulticolorData/MulticolorReference.txt)
  add_custom_command(OUTPUT ${multicolor}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${tree}/MulticolorData
    COMMAND MakeMulticolorReference ${multicolor}
    DEPENDS MakeMulticolorReference
    COMMENT "Writing the multicolour data set")

  set(ts_files ${TESSORA_RESOURCES_DIR}/translations/tessora_en.ts ${TESSORA_RESOURCES_DIR}/translations/tessora_zh.ts)
  qt_add_lrelease(${target} TS_FILES ${ts_files} QM_FILES_OUTPUT_VARIABLE qm_files)
  foreach(qm IN LISTS qm_files)
    get_filename_component(qm_name ${qm} NAME)
    set_source_files_properties(${qm} PROPERTIES QT_RESOURCE_ALIAS Translation/TranslationFiles/${qm_name})
  endforeach()

  set(style ${TESSORA_RESOURCES_DIR}/Stylessheets/Ui/qss/tessora.qss)
  set_source_files_properties(${style} PROPERTIES QT_RESOURCE_ALIAS Stylessheets/Ui/qss/tessora.qss)

  # Stored as they are, but for the default preview picture and the multicolour data set, which are
  # kept zlib-compressed.
  set(compressed ${tree}/General/Images/DefaultPreviewImage.bmp)
  list(REMOVE_ITEM pictures ${compressed})
  qt_add_resources(${target} tessora_resources PREFIX "/" BASE ${tree}
    OPTIONS -no-compress
    FILES ${pictures} ${profiles} ${qm_files} ${style} ${qc_templates} ${job_templates} ${pq_job_templates} ${tolerance_sets})
  set(chart_files)
  foreach(part Targets References Previews StandardTemplates Forms/Targets Forms/References Forms/Previews)
    file(GLOB files CONFIGURE_DEPENDS ${TESSORA_RESOURCES_DIR}/charts/${part}/*)
    string(REGEX REPLACE "^ShippedCharts/Forms/" "ShippedForms/" alias ShippedCharts/${part})
    foreach(file IN LISTS files)
      get_filename_component(name ${file} NAME)
      set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS ${alias}/${name})
      list(APPEND chart_files ${file})
    endforeach()
  endforeach()
  qt_add_resources(${target} tessora_shipped_charts PREFIX "/" FILES ${chart_files})
  file(GLOB_RECURSE pq_templates CONFIGURE_DEPENDS ${TESSORA_RESOURCES_DIR}/reports/PQReportTemplate/*)
  foreach(file IN LISTS pq_templates)
    file(RELATIVE_PATH name ${TESSORA_RESOURCES_DIR}/reports ${file})
    set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS ${name})
  endforeach()
  qt_add_resources(${target} tessora_pq_templates PREFIX "/" FILES ${pq_templates})
  qt_add_resources(${target} tessora_resources_compressed PREFIX "/" BASE ${tree}
    OPTIONS -compress-algo zlib -threshold 0
    FILES ${compressed} ${multicolor})
endfunction()
