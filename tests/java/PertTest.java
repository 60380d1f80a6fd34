import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.Callable;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;

/**
 * The PERT service through the real virtual machine (jOperGraph.PutPert). Each case runs in a
 * virtual machine of its own, named by the first argument; the schedules are worked out by hand.
 */
public final class PertTest {
    private static final String FAILURE = "BEGIN FAILURE END";
    private static final String DECODE_FAILURE = "BEGIN FAILURE DECODE END";

    public static void main(String[] args) {
        String name = args[0];
        Check.run(name, () -> {
            switch (name) {
                case "RequestsAndAnswers" -> requestsAndAnswers();
                case "HandComputedSchedules" -> handComputedSchedules();
                case "LargeRequests" -> largeRequests();
                case "RefusedInBoundedTime" -> refusedInBoundedTime();
                case "ThreadsGetTheSerialAnswers" -> threadsGetTheSerialAnswers();
                default -> throw new IllegalArgumentException("no case " + name);
            }
        });
    }

    /** The words of one operation; {@code preds} is the PREDS value with its last character. */
    static String op(int id, int operators, String time, String preds) {
        return "OPERATION=" + id + " NOPERATORS=" + operators + " TIME=" + time + " LINK=0 PREDS=" + preds + " ";
    }

    static String line(int id, String start, String workers) {
        return "BEGIN OPERATION=" + id + " STARTTIME=" + start + " WORKERLIST=" + workers + " END\n";
    }

    record Case(String name, String request, String answer) {}

    static void check(List<Case> cases) {
        jOperGraph graph = new jOperGraph();
        for (Case c : cases)
            Check.equal(c.answer, graph.PutPert(c.request), c.name);
    }

    // Operations 3 (4 long) and 5 (6 long) before 9 (1 long), on two workers.
    static String threeFiveNine(String preds) {
        return "NOFWORKERS=2 " + op(3, 1, "4", ";") + op(5, 1, "6", ";") + op(9, 1, "1", preds);
    }

    private static void requestsAndAnswers() {
        check(List.of(
            new Case("no NOFWORKERS=", op(0, 1, "1", ";"), FAILURE),
            new Case("no OPERATION=", "NOFWORKERS=2 ", DECODE_FAILURE),
            new Case("operation 1024", "NOFWORKERS=1 " + op(1024, 1, "1", ";"), DECODE_FAILURE),
            new Case("an operation that is no number",
                "NOFWORKERS=1 OPERATION=x NOPERATORS=1 TIME=1 LINK=0 PREDS=; ", DECODE_FAILURE),
            new Case("a duration that is no number", "NOFWORKERS=1 " + op(0, 1, "1,5", ";"), DECODE_FAILURE),
            // 9 waits for both, and starts when 5 ends.
            new Case("PREDS=3;5;", threeFiveNine("3;5;"),
                line(3, "0.00", "0;") + line(5, "0.00", "1;") + line(9, "6.00", "1;")),
            // The last character only ends the list: 9 follows 3 on its worker.
            new Case("PREDS=3;5", threeFiveNine("3;5"),
                line(3, "0.00", "0;") + line(5, "0.00", "1;") + line(9, "4.00", "0;")),
            // No predecessors: 9 goes last, to the first worker free, at 4.
            new Case("PREDS=3", threeFiveNine("3"),
                line(3, "0.00", "1;") + line(5, "0.00", "0;") + line(9, "4.00", "1;")),
            new Case("the last PREDS value without a blank after it",
                "NOFWORKERS=1 OPERATION=0 NOPERATORS=1 TIME=1 LINK=0 PREDS=;", FAILURE),
            // An operation of duration 0 at a loose end is not scheduled.
            new Case("an operation no worker performs", "NOFWORKERS=1 " + op(0, 1, "2", ";") + op(4, 1, "0", ";"),
                line(0, "0.00", "0;") + "BEGIN OPERATION=4 END\n"),
            // Operation 7 works at position A with two workers: those at A, 0 and 2, not 1 at B.
            new Case("two operators on workers 0 and 2",
                "NOFWORKERS=3 POSITION=!A+B+A; " + op(7, 2, "4", ";") + "POSITION=!A; ",
                line(7, "0.00", "0;2;")),
            new Case("a null request", null, FAILURE)));
    }

    private static void handComputedSchedules() {
        // Twelve independent operations of 3 after one that needs all twelve workers for 2.
        StringBuilder twelve = new StringBuilder("NOFWORKERS=12 " + op(0, 12, "2", ";"));
        StringBuilder twelveAnswer = new StringBuilder(line(0, "0.00", "0;1;2;3;4;5;6;7;8;9;10;11;"));
        for (int i = 1; i <= 12; ++i) {
            twelve.append(op(i, 1, "3", ";"));
            twelveAnswer.append(line(i, "2.00", (i - 1) + ";"));
        }
        // 200 operations of 1.5 one after another on one worker.
        StringBuilder chain = new StringBuilder("NOFWORKERS=1 ");
        StringBuilder chainAnswer = new StringBuilder();
        for (int i = 0; i < 200; ++i) {
            chain.append(op(i, 1, "1.5", i == 0 ? ";" : (i - 1) + ";"));
            chainAnswer.append(line(i, String.format(java.util.Locale.ROOT, "%.2f", 1.5 * i), "0;"));
        }
        check(List.of(
            new Case("two independent operations on two workers",
                "NOFWORKERS=2 " + op(0, 1, "10", ";") + op(1, 1, "10", ";"),
                line(0, "0.00", "0;") + line(1, "0.00", "1;")),
            new Case("a chain", "NOFWORKERS=2 " + op(0, 1, "10", ";") + op(1, 1, "5", "0;"),
                line(0, "0.00", "0;") + line(1, "10.00", "0;")),
            new Case("12 workers", twelve.toString(), twelveAnswer.toString()),
            new Case("200 operations on one worker", chain.toString(), chainAnswer.toString())));
    }

    // 1024 independent operations of 1 on four workers: operation i on worker i % 4 at i / 4.
    static String thousand() {
        StringBuilder request = new StringBuilder("NOFWORKERS=4 ");
        for (int i = 0; i < 1024; ++i)
            request.append(op(i, 1, "1", ";"));
        return request.toString();
    }

    private static void largeRequests() {
        StringBuilder answer = new StringBuilder();
        for (int i = 0; i < 1024; ++i)
            answer.append(line(i, (i / 4) + ".00", (i % 4) + ";"));
        Check.that(answer.length() > 50000, "the answer is longer than 50000 characters: " + answer.length());
        check(List.of(new Case("1024 operations", thousand(), answer.toString())));
    }

    private static void refusedInBoundedTime() {
        check(List.of(
            new Case("an operation twice", "NOFWORKERS=1 " + op(2, 1, "1", ";") + op(2, 1, "1", ";"), DECODE_FAILURE),
            new Case("a cycle", "NOFWORKERS=1 " + op(0, 1, "1", "1;") + op(1, 1, "1", "0;"), DECODE_FAILURE),
            new Case("a duration NaN", "NOFWORKERS=1 " + op(0, 1, "nan", ";"), DECODE_FAILURE)));
    }

    private static void threadsGetTheSerialAnswers() throws Exception {
        List<String> requests = List.of(thousand(), threeFiveNine("3;5;"),
            "NOFWORKERS=3 POSITION=!A+B+A; " + op(7, 2, "4", ";") + "POSITION=!A; " + op(8, 1, "2.25", "7;"),
            "NOFWORKERS=1 " + op(0, 1, "1", "1;") + op(1, 1, "1", "0;"), "NOFWORKERS=2 ");
        jOperGraph graph = new jOperGraph();
        List<String> serial = new ArrayList<>();
        for (String request : requests)
            serial.add(graph.PutPert(request));
        ExecutorService pool = Executors.newFixedThreadPool(8);
        try {
            List<Callable<List<String>>> calls = new ArrayList<>();
            for (int t = 0; t < 8; ++t)
                calls.add(() -> {
                    jOperGraph own = new jOperGraph();
                    List<String> answers = new ArrayList<>();
                    for (int round = 0; round < 20; ++round)
                        for (String request : requests)
                            answers.add(own.PutPert(request));
                    return answers;
                });
            List<String> expected = new ArrayList<>();
            for (int round = 0; round < 20; ++round)
                expected.addAll(serial);
            for (Future<List<String>> result : pool.invokeAll(calls))
                Check.equal(expected, result.get(), "the answers of one thread");
        } finally {
            pool.shutdown();
        }
    }
}
