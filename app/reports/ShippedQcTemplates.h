// The QC report templates of the report types, shipped in the resource tree.
#pragma once

// Copies the missing template and pictures of every report type into the data folder's
// "VLTReportTemplate/<report type>" folders, and the missing output-control job templates (one per
// report type) into the VLT folder's "VLTTemplates", and the missing shipped tolerance sets (one per
// report type and "T3_wide") into its "Tolerances"; the user's files stay as they are.
void installShippedQcTemplates();

// The same for the image-quality workflow: the missing PQ report templates into the data folder's
// "PQReportTemplate/<template>" folders, the missing shipped tolerance sets ("T3_wide" and the job
// template's own) into the Pictal folder's "Tolerances", the image-quality job template into its
// "PQTemplates" and the shipped charts' references, its reference data, into its "VLTReferences".
void installShippedPqTemplates();
