# The headers the CMake package installs, named from the source root, each in one place:
# library/<path> installs as include/ostrel/<path>, export/<name> as include/ostrel/export/<name>.

# What a C++ user includes: the problem and result values with Compute, the facade, the database
# manager that hands out the databases Compute runs against, the attenuation module, and every
# writer of a result with the table that lists them. Each opens with a usage example.
set(OSTREL_PUBLIC_HEADERS
  library/facade/ostrel.h
  library/facade/problem.h
  library/facade/result.h
  library/legacy/database_manager.h
  library/attenuation/attenuation_data.h
  library/attenuation/source_body.h
  library/attenuation/uncollided_escape.h
  export/output_formats.h
  export/result_writer.h
  export/run_results.h
  export/html_report.h
  export/mcpl_source.h
  export/line_listing.h
  export/mcnp_writer.h
  export/zek_writer.h)

# The headers the public ones include, directly or through each other: installed so that an
# installed header compiles. The test install.header_closure keeps this list exactly that set.
set(OSTREL_SUPPORT_HEADERS
  export/mc_input.h
  export/output_names.h
  library/decay/aging_plan.h
  library/decay/bateman_solution.h
  library/decay/cancel_check.h
  library/decay/chain_amount.h
  library/decay/decay_computer.h
  library/decay/divided_difference.h
  library/decay/isotope_index.h
  library/decay/wide_number.h
  library/facade/result_range.h
  library/facade/source_escape.h
  library/legacy/data_library_info.h
  library/legacy/database_id.h
  library/legacy/installed_distribution.h
  library/legacy/legacy_attenuation_reader.h
  library/neutron/fission_neutrons.h
  library/neutron/neutron_emission.h
  library/nuclide/decay_mode.h
  library/nuclide/diagnostics.h
  library/nuclide/emission_constants.h
  library/nuclide/isotope.h
  library/nuclide/isotope_data.h
  library/nuclide/isotope_database.h
  library/nuclide/isotope_mixture.h
  library/nuclide/ostrel_exception.h
  library/nuclide/photon.h
  library/photon/guide_table.h
  library/photon/photon_computer.h
  library/photon/uniform_deviate.h)
