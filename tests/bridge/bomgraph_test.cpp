// The tree evaluator's core: texts it cannot read, the limits of a line,
// and fields the writer passes on as they are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/bomgraph.h"

namespace {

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
