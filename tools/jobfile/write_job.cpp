// write_job: a job file for the shell scripts, on standard output.
//   write_job [--bom] HOST USER PW WHAT FN                 key lines only
//   write_job [--bom] HOST USER PW WHAT FN --text          standard input is the text block
//   write_job [--bom] HOST USER PW WHAT FN --articles      standard input has one article a
//                                                          line, its values in block order,
//                                                          separated by tabs
// Bytes pass through unchanged, so a script can write Windows-1252.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "job_writer.h"

namespace {

int Usage() {
  std::cerr << "Aufruf: write_job [--bom] HOST USER PW WHAT FN [--text | --articles] <EINGABE >AUFTRAG\n";
  return 2;
}

bool ReadArticles(std::istream& in, std::vector<jobwriter::Article>& articles) {
  for (std::string line; std::getline(in, line);) {
    jobwriter::Article article;
    std::size_t from = 0;
    for (std::size_t k = 0; k < brixolt::kArticleFields.size(); ++k) {
      const std::size_t tab = line.find('\t', from);
      const bool last = k + 1 == brixolt::kArticleFields.size();
      if (last != (tab == std::string::npos)) return false;
      article.*brixolt::kArticleFields[k].value = line.substr(from, last ? std::string::npos : tab - from);
      from = tab + 1;
    }
    articles.push_back(article);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool bom = !args.empty() && args.front() == "--bom";
  if (bom) args.erase(args.begin());
  if (args.size() != 5 && args.size() != 6) return Usage();
  const std::string rest = args.size() == 6 ? args[5] : "";
  if (!rest.empty() && rest != "--text" && rest != "--articles") return Usage();

  std::string job = bom ? std::string(jobwriter::kUtf8Bom) : std::string();
  job += jobwriter::KeyLinesText({args[0], args[1], args[2], args[3], args[4]});
  std::cin >> std::noskipws;
  if (rest == "--text") {
    job += jobwriter::TextBlock(std::string(std::istreambuf_iterator<char>(std::cin), {}));
  } else if (rest == "--articles") {
    std::vector<jobwriter::Article> articles;
    if (!ReadArticles(std::cin, articles)) {
      std::cerr << "write_job: jede Zeile braucht " << brixolt::kArticleFields.size() << " Werte, durch Tabulatoren getrennt\n";
      return 2;
    }
    job += jobwriter::ArticleBlocks(articles);
  }
  std::fwrite(job.data(), 1, job.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
