import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.concurrent.CountDownLatch;

/**
 * The whole road in the real virtual machine: the bridge beside the shipped user-interface
 * library, which runs its windows on Qt's offscreen platform and answers its prompts from the
 * script that KV_PROMPT_SCRIPT names. Each case runs in a virtual machine of its own, named by the
 * first argument; the second is the engine library's path.
 */
public final class RoadTest {
    private static final String WINDOW_THREAD = "kvroad-window";
    private static final int SEED = 4242;

    public static void main(String[] args) {
        String name = args[0];
        Check.run(name, () -> {
            Path transcript = Path.of(System.getenv("KV_PROMPT_TRANSCRIPT"));
            Files.deleteIfExists(transcript);
            switch (name) {
                case "EndSendsTheBalancedLine" -> endSendsTheBalancedLine(args[1], transcript);
                case "EndOnALastingThreadUnloads" -> endOnALastingThreadUnloads(args[1], transcript);
                case "AbortEndsWithoutResult" -> abortEndsWithoutResult(args[1], transcript);
                case "EmptyLineEndsWithoutResult" -> emptyLineEndsWithoutResult(transcript);
                case "RunsLeaveNothingBehind" -> BridgeTest.runsLeaveNothingBehind(new char[0], 0);
                case "NamesBeyondLatin1ComeBackWithEveryRow" -> namesBeyondLatin1ComeBackWithEveryRow(args[1], transcript);
                case "NoDisplayEndsWithoutResult" -> noDisplayEndsWithoutResult(transcript);
                case "ExitDuringTheSearchEndsTheProcess" -> exitDuringTheSearchEndsTheProcess();
                default -> throw new IllegalArgumentException("no case " + name);
            }
        });
    }

    // RunKesvaGA on a Java thread of its own, which becomes the window thread, while this thread
    // plays the planner's part.
    private static int runwhile(KesvaLauncher launcher, char[] line, Check.ThrowingRunnable planner) throws Exception {
        int[] result = {Integer.MIN_VALUE};
        Thread window = new Thread(() -> result[0] = launcher.RunKesvaGA(line, 100, 32), WINDOW_THREAD);
        window.start();
        planner.run();
        window.join();
        return result[0];
    }

    // The first operation gets a name with Latin-1 characters, which the result repeats. "Ø½" is
    // also a valid UTF-8 sequence, so a bridge that read the bytes as UTF-8 would change it.
    private static void endSendsTheBalancedLine(String engine, Path transcript) throws Exception {
        String name = "\tSchraube \u00d86, L\u00e4nge; Rohr \u00d8\u00bd\t";
        String line = RoadHelper.lineText(SEED).replace("\tOp0\t", name);
        Check.that(line.contains(name), "the line holds the name");
        KesvaLauncher launcher = new KesvaLauncher();
        int result = runwhile(launcher, line.toCharArray(),
            () -> Check.that(RoadHelper.closeMainWindow(engine, WINDOW_THREAD, 30, true), "the search was ended"));
        Check.equal(0, result, "result");
        Check.equal(List.of("8.4"), launcher.engineVersions, "engine release name");
        Check.equal(List.of("13.5"), launcher.uiVersions, "user-interface release name");
        Check.equal(1, launcher.results.size(), "results");
        Check.equal(0, RoadHelper.checkResult(SEED, launcher.results.get(0)), "failed checks of the result");
        Check.that(launcher.results.get(0).contains(name), "the name came back character for character");
        expectprompts(transcript, "confirmation | yes | End the optimization and");
        Check.that(!Check.mapped("libTavudlli.so"), "the user-interface library is unloaded");
        Check.that(!Check.mapped("libTavumgga.so"), "the engine library is unloaded");
        Check.that(!Check.mapped("libkvplatform.so"), "the platform library is unloaded");
    }

    // The same road on a window thread that lives on after its run, as the front end's threads do:
    // the search drew its charts on that thread, and still the libraries are gone once the run has
    // returned.
    private static void endOnALastingThreadUnloads(String engine, Path transcript) throws Exception {
        KesvaLauncher launcher = new KesvaLauncher();
        int[] result = {Integer.MIN_VALUE};
        CountDownLatch returned = new CountDownLatch(1);
        CountDownLatch checked = new CountDownLatch(1);
        Thread window = new Thread(() -> {
            result[0] = launcher.RunKesvaGA(RoadHelper.lineText(SEED).toCharArray(), 100, 32);
            returned.countDown();
            try {
                checked.await();
            } catch (InterruptedException stopped) {
                Thread.currentThread().interrupt();
            }
        }, WINDOW_THREAD);
        window.start();
        try {
            Check.that(RoadHelper.closeMainWindow(engine, WINDOW_THREAD, 30, true), "the search was ended");
            returned.await();
            Check.that(window.isAlive(), "the window thread lives on");
            Check.that(!Check.mapped("libTavudlli.so"), "the user-interface library is unloaded");
            Check.that(!Check.mapped("libTavumgga.so"), "the engine library is unloaded");
            Check.that(!Check.mapped("libkvplatform.so"), "the platform library is unloaded");
        } finally {
            checked.countDown();
            window.join();
        }
        Check.equal(0, result[0], "result");
        Check.equal(1, launcher.results.size(), "results");
        Check.equal(0, RoadHelper.checkResult(SEED, launcher.results.get(0)), "failed checks of the result");
        expectprompts(transcript, "confirmation | yes | End the optimization and");
    }

    // The main window closes while the search runs: "Abort".
    private static void abortEndsWithoutResult(String engine, Path transcript) throws Exception {
        KesvaLauncher launcher = new KesvaLauncher();
        int result = runwhile(launcher, RoadHelper.lineText(SEED).toCharArray(),
            () -> Check.that(RoadHelper.closeMainWindow(engine, WINDOW_THREAD, 5, false), "the search was under way"));
        Check.equal(0, result, "result");
        Check.equal(List.of(), launcher.results, "results");
        expectprompts(transcript, "warning | yes | The algorithm is still running.");
    }

    private static void emptyLineEndsWithoutResult(Path transcript) throws Exception {
        KesvaLauncher launcher = new KesvaLauncher();
        Check.equal(0, launcher.RunKesvaGA(new char[0], 100, 32), "result");
        Check.equal(List.of(), launcher.results, "results");
        Check.equal(List.of("8.4"), launcher.engineVersions, "engine release name");
        // The planner is told why.
        expectprompts(transcript, "warning | ok | The procedure failed.\\r\\r");
    }

    // The bundled example with the zone "Battery \u0100rea" and the operation "\u0160roub \u010d.6":
    // the low bytes of "\u0100" and "\u010d" are a NUL and a carriage return, which would end the
    // text inside the zone table and split the operation's row. Each such character goes as '?',
    // and every row of the line comes back, counted here section by section against the file.
    private static void namesBeyondLatin1ComeBackWithEveryRow(String engine, Path transcript) throws Exception {
        String example = Files.readString(Path.of(System.getenv("KV_EXAMPLE_LINE")), StandardCharsets.ISO_8859_1);
        String zone = "\tBattery area\t";
        String operation = "\tScrew deck plate\t";
        Check.that(example.contains(zone) && example.contains(operation), "the example holds the names to change");
        String line = example.replace(zone, "\tBattery \u0100rea\t").replace(operation, "\t\u0160roub \u010d.6\t");
        KesvaLauncher launcher = new KesvaLauncher();
        int result = runwhile(launcher, line.toCharArray(),
            () -> Check.that(RoadHelper.closeMainWindow(engine, WINDOW_THREAD, 30, true), "the search was ended"));
        Check.equal(0, result, "result");
        Check.equal(1, launcher.results.size(), "results");
        String balanced = launcher.results.get(0);
        for (String section : List.of("OPERATION TABLE", "PRECEDENCE CONSTRAINTS", "PRECEDENCE GRAPH",
                "WORKSTATION TABLE", "LINK TABLE", "ZONE TABLE", "VARIANTS TABLE", "OPERATION VARIANTS TABLE"))
            Check.equal(rows(example, section), rows(balanced, section), "rows of " + section);
        Check.equal(rows(example, "OPERATION TABLE"), rows(balanced, "OPERATION STATION TABLE"),
            "a station for every operation");
        Check.that(balanced.contains("\tBattery ?rea\t"), "the zone's name with '?'");
        Check.that(balanced.contains("\t?roub ?.6\t"), "the operation's name with '?'");
        expectprompts(transcript, "confirmation | yes | End the optimization and");
    }

    // The number of rows of a section of a line text: the lines between "<name>" and "</name>",
    // comment lines ("//") and blank ones left out; -1 when the section is missing.
    private static int rows(String text, String name) {
        String open = "<" + name + ">";
        int start = text.indexOf(open);
        int end = text.indexOf("</" + name + ">", start);
        if (start < 0 || end < 0)
            return -1;
        return (int) text.substring(start + open.length(), end).lines()
            .filter(row -> !row.isBlank() && !row.startsWith("//")).count();
    }

    // Without a display the user interface does not start: the run ends without a result, the
    // libraries go and no thread is left, and the virtual machine goes on to a second run that
    // ends alike (runjvm.cmake checks the reason on the standard error).
    private static void noDisplayEndsWithoutResult(Path transcript) throws Exception {
        KesvaLauncher launcher = new KesvaLauncher();
        int start = Check.threads();
        for (int run = 0; run < 2; ++run) {
            Check.equal(0, launcher.RunKesvaGA(RoadHelper.lineText(SEED).toCharArray(), 100, 32), "result of run " + run);
            Check.that(!Check.mapped("libTavudlli.so"), "the user-interface library is unloaded");
            Check.that(!Check.mapped("libTavumgga.so"), "the engine library is unloaded");
        }
        Check.equal(List.of(), launcher.results, "results");
        Check.equal(List.of("8.4", "8.4"), launcher.engineVersions, "engine release names");
        Check.threadsBackTo(start);
        expectprompts(transcript, null);
    }

    // The virtual machine ends (System.exit on this thread) while the search runs on the window
    // thread inside the bridge: the process ends with the code given, without a crash while the
    // exit frees the statics of the toolkit and the libraries (runjvm.cmake checks the code).
    private static void exitDuringTheSearchEndsTheProcess() {
        KesvaLauncher launcher = new KesvaLauncher();
        Thread window = new Thread(() -> launcher.RunKesvaGA(RoadHelper.lineText(SEED).toCharArray(), 100, 32),
            WINDOW_THREAD);
        window.setDaemon(true);
        window.start();
        Check.that(RoadHelper.awaitGeneration(20), "the search was under way");
        System.exit(0);
    }

    // The prompts came as the script has them: `expected` among them (when given), none unexpected.
    private static void expectprompts(Path transcript, String expected) throws Exception {
        String said = Files.exists(transcript) ? Files.readString(transcript) : "";
        if (expected != null)
            Check.that(said.contains(expected), "the prompt <" + expected + "> in <" + said + ">");
        Check.that(!said.contains("unexpected"), "no unexpected prompt in <" + said + ">");
    }
}
