// The tree evaluator's core: texts it cannot read, the limits of a line,
// and fields the writer passes on as they are.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bridge/bomgraph.h"

namespace {

// The spreading of the shares as sweeps over all nodes, one after another:
// every pass down repeated while any node passes, then one sweep of gathers
// in node order, until a sweep gathers nothing.
struct sweepnode {
  char type;
  float percentage;
  std::vector<uint16_t> preds;
  std::vector<uint16_t> succs;
  float computed = 0.0f;
  int estimated = 1;
  int state = 0;
};

void sweepshares(std::vector<sweepnode>& tree)
{
  for (sweepnode& node : tree)
    if (node.preds.empty() && node.type != 'i') {
      node.computed = node.type == 'r' ? 1.0f : node.percentage;
      node.estimated = 0;
      node.state = 1;
    }
  for (bool gathered = true; gathered;) {
    for (bool passed = true; passed;) {
      passed = false;
      for (sweepnode& node : tree) {
        if (node.type != 'r' || node.state != 1 || node.succs.empty() || tree[node.succs[0]].type == 'r')
          continue;
        double sum = 0.0;
        sweepnode* rest = nullptr;
        for (uint16_t s : node.succs) {
          if (tree[s].type == 'i') {
            rest = &tree[s];
            continue;
          }
          tree[s].computed = node.computed * tree[s].percentage;
          tree[s].state = 2;
          tree[s].estimated = node.estimated;
          sum += tree[s].computed;
        }
        if (rest) {
          rest->computed = static_cast<float>(1.0 - sum);
          rest->state = 2;
          rest->estimated = node.estimated;
        }
        node.state = 2;
        passed = true;
      }
    }
    gathered = false;
    for (sweepnode& node : tree) {
      if (node.type != 'r' || node.state != 0 || node.preds.empty())
        continue;
      bool ready = true;
      for (uint16_t p : node.preds)
        ready = ready && tree[p].state != 0;
      if (!ready)
        continue;
      if (tree[node.preds[0]].type == 'r') {
        if (node.percentage >= 0.0f) {
          node.computed = node.percentage;
          node.estimated = 0;
        } else {
          float product = 1.0f;
          for (uint16_t p : node.preds)
            product *= tree[p].computed;
          node.computed = product;
          node.estimated = 1;
        }
      } else {
        double sum = 0.0;
        for (uint16_t p : node.preds)
          sum += tree[p].computed;
        node.computed = static_cast<float>(sum);
        node.estimated = 0;
      }
      node.state = 1;
      gathered = true;
    }
  }
}

TEST(BomTree, ReadFailuresAnswerTheTextUnchanged)
{
  const std::string node = "0,-1,0,0,,r,,0,0,0,c\n";
  std::string manylines = "70000\n";
  for (int i = 0; i < 65535; ++i)
    manylines += node;
  struct failure {
    const char* what;
    std::string text;
    std::string printed;
  };
  const std::vector<failure> cases = {
      {"an empty text", "", "Can't get 1st line.\n"},
      {"only comments", ";a comment\r\n;another", "Can't get 1st line.\n"},
      {"a first line of 1024 characters", std::string(1024, '1'), "Can't get 1st line.\n"},
      {"more nodes than lines", "4000000000\n" + node, "Can't get line nr. 1.\n"},
      {"a negative number of nodes", "-1\n" + node, "Can't get line nr. 1.\n"},
      {"more nodes than 16-bit indexes", manylines, "Can't get line nr. 65535.\n"},
      {"a node line of 1024 characters", "2\n" + node + "1,-1,0,0,0,n,,0,0,0," + std::string(1004, 'x') + "\n",
       "Can't get line nr. 1.\n"},
  };
  for (const failure& c : cases) {
    const bomreply reply = evaluatebomtree(c.text, 0);
    EXPECT_EQ(reply.printed, c.printed) << c.what;
    EXPECT_EQ(reply.answer, c.text) << c.what;
  }
}

TEST(BomTree, ReadsNodeLinesOf1023Characters)
{
  const std::string longnode = "0,-1,0,0,,r,,0,0,0," + std::string(1004, 'x');
  ASSERT_EQ(longnode.size(), 1023u);
  const bomreply reply = evaluatebomtree("1\n" + longnode + "\n", 0);
  EXPECT_EQ(reply.printed, "");
  EXPECT_EQ(reply.answer, "1\n0,-1.00,100.00,0,,r,,0,0,0\n");
}

TEST(BomTree, SkipsNegativePredecessorIndexes)
{
  const bomreply reply = evaluatebomtree("2\n0,-1,0,0,,r,,0,0,0,\n1,100,0,0,-1;0,n,,0,0,0,\n", 0);
  EXPECT_EQ(reply.answer, "2\n0,-1.00,100.00,0,,r,,0,0,0\n1,100.00,100.00,0,-1;0,n,,0,0,0\n");
}

TEST(BomTree, WritesNothingForAnEmptyType)
{
  const bomreply reply = evaluatebomtree("1\n0,10,5,1,,,,7,8,9,\n", 0);
  EXPECT_EQ(reply.answer, "1\n0,10.00,5.00,1,,,Unknown node type,7,8,9\n");
  EXPECT_EQ(reply.answer.find('\0'), std::string::npos);
}

TEST(BomTree, WritesAnswerLinesOfAnyLength)
{
  // 500 times the same predecessor: the list comes back as it was, with a
  // status, in a line longer than any input line.
  std::string preds = "0";
  for (int i = 1; i < 500; ++i)
    preds += ";0";
  const bomreply reply = evaluatebomtree("2\n0,-1,0,0,,r,,0,0,0,\n1,300,0,0," + preds + ",n,,0,0,0,\n", 0);
  const std::string second = "1,300.00,300.00,0," + preds + ",n,Percentage impossible,0,0,0\n";
  ASSERT_GT(second.size(), 1023u);
  EXPECT_EQ(reply.answer, "2\n0,-1.00,100.00,0,,r,Sum of succs not 100%,0,0,0\n" + second);
}

TEST(BomTree, ReadsQuotedFields)
{
  // A quoted field runs to its closing quote, commas included; what follows
  // it up to the next comma is passed over.
  const bomreply reply = evaluatebomtree("1\n\"4\",\"25,5\"xx,0,0,\"\",\"n\",\"old, status\",1,2,3,\"a, b\"\n", 0);
  EXPECT_EQ(reply.answer, "1\n4,25.00,25.00,0,,n,,1,2,3\n");
}

TEST(BomTree, CarriesTheThreeIntegersAndThePredecessorsAsTheyCame)
{
  // The front end's own integers come back as their texts, out of the
  // int32 range too; a text with a comma comes back quoted, so that the
  // answer keeps its fields; a line without the fields carries -1.
  struct carried {
    const char* what;
    std::string fields; // from the predecessor text to the comment
    std::string answer; // from the predecessor text to the end of the line
  };
  const std::vector<carried> cases = {
      {"beyond int32", ",n,,99999999999,-99999999999,4294967296,", ",n,,99999999999,-99999999999,4294967296"},
      {"as written", ",n,,007,+5, 12 ,c", ",n,,007,+5, 12 "},
      {"empty and no number", ",n,,,x,1.5,", ",n,,,x,1.5"},
      {"quoted with a comma", ",n,,\"1,2\",3,\"4\",", ",n,,\"1,2\",3,4"},
      {"missing", ",n,,5", ",n,,5,-1,-1"},
      {"a quoted predecessor list", "\"0,1\",n,,1,2,3,", "\"0,1\",n,,1,2,3"},
  };
  for (const carried& c : cases) {
    const bomreply reply = evaluatebomtree("2\n0,-1,0,0,,r,,0,0,0,\n1,100,0,0," + c.fields + "\n", 0);
    EXPECT_EQ(reply.printed, "") << c.what;
    const std::string second = reply.answer.substr(reply.answer.find("\n1,") + 1);
    EXPECT_EQ(second, "1,100.00,100.00,0," + c.answer + "\n") << c.what;
  }
}

TEST(BomTree, MarksOnlyTheNodesOnACycle)
{
  // 0 -> 1 -> 2 leads into the cycle 3 <-> 4, which leads to 5; the nodes
  // are listed so that the chain is peeled from its far end.
  const std::string text = "6\n"
                           "0,-1,0,0,1,r,,0,0,0,\n"
                           "1,-1,0,0,2,r,,0,0,0,\n"
                           "2,-1,0,0,,r,,0,0,0,\n"
                           "3,-1,0,0,2;4,r,,0,0,0,\n"
                           "4,-1,0,0,3,r,,0,0,0,\n"
                           "5,-1,0,0,4,r,,0,0,0,\n";
  const bomreply reply = evaluatebomtree(text, 0);
  EXPECT_EQ(reply.answer, "6\n"
                          "0,-1.00,100.00,1,1,rmod,Percentage estimated,0,0,0\n"
                          "1,-1.00,100.00,1,2,rmod,Percentage estimated,0,0,0\n"
                          "2,-1.00,100.00,0,,r,,0,0,0\n"
                          "3,-1.00,0.00,1,2;4,rmod,In cycle + Can't compute,0,0,0\n"
                          "4,-1.00,0.00,1,3,rmod,In cycle + Can't compute,0,0,0\n"
                          "5,-1.00,0.00,1,4,rmod,Can't compute,0,0,0\n");
}

} // namespace

namespace {

TEST(BomTree, SharesAsSweepsInNodeOrderGiveThem)
{
  // Random trees with their lines in any order, with predecessors of one
  // class (r nodes, or others) and repeated ones: the computed share, the
  // estimated flag and "Can't compute" of every node as the sweeps give
  // them.
  std::mt19937 rng(29);
  int evaluated = 0;
  for (int round = 0; round < 3000; ++round) {
    const int n = std::uniform_int_distribution<int>(2, 30)(rng);
    std::vector<sweepnode> tree(static_cast<size_t>(n));
    std::string text = std::to_string(n) + "\n";
    for (sweepnode& node : tree) {
      const int kind = std::uniform_int_distribution<int>(0, 9)(rng);
      node.type = kind < 4 ? 'r' : kind < 8 ? 'n' : 'i';
    }
    for (int b = 0; b < n; ++b) {
      sweepnode& node = tree[static_cast<size_t>(b)];
      const int percent = std::uniform_int_distribution<int>(-1, 60)(rng);
      node.percentage = static_cast<float>((percent < 0 ? -1.0 : percent) * 0.01);
      text += std::to_string(b) + "," + std::to_string(percent < 0 ? -1 : percent) + ",0,0,";
      // n and i nodes below r nodes; r nodes below r nodes or below others.
      const bool rparents = node.type != 'r' || std::bernoulli_distribution(0.5)(rng);
      const int count = std::uniform_int_distribution<int>(0, node.type == 'r' ? 3 : 2)(rng);
      for (int k = 0, tries = 0; k < count && tries < 100; ++tries) {
        const int p = std::uniform_int_distribution<int>(0, n - 1)(rng);
        if ((tree[static_cast<size_t>(p)].type == 'r') != rparents)
          continue;
        node.preds.push_back(static_cast<uint16_t>(p));
        text += (k++ > 0 ? ";" : "") + std::to_string(p);
      }
      text += std::string(",") + node.type + ",,0,0,0,\n";
    }
    for (int b = 0; b < n; ++b)
      for (uint16_t p : tree[static_cast<size_t>(b)].preds)
        tree[p].succs.push_back(static_cast<uint16_t>(b));
    const bomreply reply = evaluatebomtree(text, 0);
    if (reply.answer.find("Different type") != std::string::npos)
      continue;
    ++evaluated;
    sweepshares(tree);
    std::istringstream lines(reply.answer);
    std::string line;
    std::getline(lines, line);
    for (int b = 0; b < n; ++b) {
      ASSERT_TRUE(std::getline(lines, line));
      const sweepnode& node = tree[static_cast<size_t>(b)];
      char expected[64];
      std::snprintf(expected, sizeof expected, ",%.2f,%d,", static_cast<double>(node.computed) * 100.0,
                    node.estimated);
      const size_t second = line.find(',', line.find(',') + 1);
      EXPECT_EQ(line.substr(second, std::string(expected).size()), expected) << text << "node " << b;
      EXPECT_EQ(line.find("Can't compute") != std::string::npos, node.state == 0) << text << "node " << b;
    }
  }
  EXPECT_GT(evaluated, 500);
}

} // namespace
