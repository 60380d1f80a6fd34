#ifndef KV_ENGINE_PRODUCT_SOLUTIONWRITERS_H
#define KV_ENGINE_PRODUCT_SOLUTIONWRITERS_H

class QMString;
class individual;

/// Where the product instance gets the texts of a solution for the
/// end-of-run hand-over and the clipboard: the writers of the solution
/// output, which the output unit installs. A writer appends its text to
/// the buffer and answers whether it succeeded. While a writer is not
/// installed the operations that need it report the writer's failure.
struct solutionwriters {
  /// The whole solution output (the station table and the line's text).
  bool (*outputfile)(individual* solution, QMString& text) = nullptr;
  /// The OPERATION STATION TABLE alone.
  bool (*stationtable)(individual* solution, QMString& text) = nullptr;
};

extern solutionwriters productwriters;

#endif
