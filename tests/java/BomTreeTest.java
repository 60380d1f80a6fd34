import java.util.List;

/**
 * The bill-of-material tree evaluator through the real virtual machine
 * (MainProjectFrame.SendTree2C). Each case runs in a virtual machine of its own, named by the
 * first argument; the shares are worked out by hand.
 */
public final class BomTreeTest {
    public static void main(String[] args) {
        String name = args[0];
        Check.run(name, () -> {
            switch (name) {
                case "TreesAndAnswers" -> treesAndAnswers();
                case "ThreeLevelTree" -> threeLevelTree();
                case "ReadFailuresEchoTheTree" -> readFailuresEchoTheTree();
                default -> throw new IllegalArgumentException("no case " + name);
            }
        });
    }

    record Case(String name, String tree, int strict, String answer) {}

    static void check(List<Case> cases) {
        MainProjectFrame frame = new MainProjectFrame();
        for (Case c : cases)
            Check.equal(c.answer, frame.SendTree2C(c.tree, c.strict), c.name);
    }

    // An r node with two n successors of the given percentages.
    static String rootWithTwo(String a, String b) {
        return "3\n0,-1,0,0,,r,,1,2,3,the root\n1," + a + ",0,0,0,n,,-1,-1,-1,\n2," + b + ",0,0,0,n,,4,5,6,\n";
    }

    static final String LONE_I = "2\n0,-1,0,0,,r,,0,0,0,\n1,-1,0,0,,i,,0,0,0,\n";

    private static void treesAndAnswers() {
        check(List.of(
            new Case("no nodes", "0\n", 0, "0\n"),
            new Case("30 and 70 percent", rootWithTwo("30", "70"), 0,
                "3\n0,-1.00,100.00,0,,r,,1,2,3\n1,30.00,30.00,0,0,n,,-1,-1,-1\n2,70.00,70.00,0,0,n,,4,5,6\n"),
            new Case("30 and 60 percent", rootWithTwo("30", "60"), 0,
                "3\n0,-1.00,100.00,0,,r,Sum of succs not 100%,1,2,3\n1,30.00,30.00,0,0,n,,-1,-1,-1\n"
                    + "2,60.00,60.00,0,0,n,,4,5,6\n"),
            new Case("an i node without predecessors, not strict", LONE_I, 0,
                "2\n0,-1.00,100.00,0,,r,,0,0,0\n1,-1.00,0.00,1,,i,No predecessor + Can't compute,0,0,0\n"),
            new Case("an i node without predecessors, strict", LONE_I, 1,
                "2\n0,-1.00,0.00,0,,r,,0,0,0\n1,-1.00,0.00,0,,i,No predecessor,0,0,0\n"),
            new Case("each other's predecessor", "2\n0,-1,0,0,1,r,,0,0,0,\n1,-1,0,0,0,r,,0,0,0,\n", 0,
                "2\n0,-1.00,0.00,1,1,rmod,In cycle + Can't compute,0,0,0\n"
                    + "1,-1.00,0.00,1,0,rmod,In cycle + Can't compute,0,0,0\n"),
            new Case("integers beyond 32 bits", "1\n0,-1,0,0,,r,,99999999999,-99999999999,007,\n", 0,
                "1\n0,-1.00,100.00,0,,r,,99999999999,-99999999999,007\n"),
            new Case("a node of type x", "2\n0,-1,55,1,,r,,0,0,0,\n1,20,10,1,0,x,,0,0,0,\n", 0,
                "2\n0,-1.00,55.00,1,,r,,0,0,0\n1,20.00,10.00,1,0,x,Unknown node type,0,0,0\n")));
    }

    // The root hands 30 % and 50 % to two n nodes and the remaining 20 % to an i node; a gather
    // node sums the first and the remainder (50 %); an r node after it without a percentage of its
    // own takes the product of its predecessors, estimated, and hands 40 % and 60 % of it on.
    private static void threeLevelTree() {
        String tree = "8\n"
            + "0,-1,0,0,,r,,0,0,0,root\n"
            + "1,30,0,0,0,n,,0,0,0,\n"
            + "2,50,0,0,0,n,,0,0,0,\n"
            + "3,-1,0,0,0,i,,0,0,0,remainder\n"
            + "4,-1,0,0,1;3,r,,0,0,0,gather\n"
            + "5,-1,0,0,4,r,,0,0,0,\n"
            + "6,40,0,0,5,n,,0,0,0,\n"
            + "7,60,0,0,5,n,,0,0,0,\n";
        String answer = "8\n"
            + "0,-1.00,100.00,0,,r,,0,0,0\n"
            + "1,30.00,30.00,0,0,n,,0,0,0\n"
            + "2,50.00,50.00,0,0,n,,0,0,0\n"
            + "3,-1.00,20.00,0,0,i,,0,0,0\n"
            + "4,-1.00,50.00,0,1;3,r,,0,0,0\n"
            + "5,-1.00,50.00,1,4,rmod,Percentage estimated,0,0,0\n"
            + "6,40.00,20.00,1,5,n,,0,0,0\n"
            + "7,60.00,30.00,1,5,n,,0,0,0\n";
        check(List.of(new Case("three levels", tree, 0, answer), new Case("three levels, strict", tree, 1, answer)));
    }

    // Each failure prints its line (runjvm.cmake checks them, in this order) and answers the tree
    // as it came: Latin-1 characters unchanged, others as '?'.
    private static void readFailuresEchoTheTree() {
        String node = "0,-1,0,0,,r,,0,0,0,Schraube \u00d86\n";
        check(List.of(
            new Case("an empty text", "", 0, ""),
            new Case("a null tree", null, 0, ""),
            new Case("a missing node line", "3\n" + node + node, 0, "3\n" + node + node),
            new Case("a node line of 1024 characters", "1\n" + node.strip() + "x".repeat(1024) + "\n", 0,
                "1\n" + node.strip() + "x".repeat(1024) + "\n"),
            new Case("characters beyond Latin-1", "3\n" + node + "\u0100\u20ac\n", 0, "3\n" + node + "??\n")));
    }
}
