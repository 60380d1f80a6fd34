import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;

/**
 * The bridge in the real virtual machine, beside a double of the user-interface library
 * (double/tavudllidouble.cpp). Each case runs in a virtual machine of its own, named by the first
 * argument; runjvm.cmake checks what the native side printed and that -Xcheck:jni warned of
 * nothing.
 */
public final class BridgeTest {
    private static final String ENGINE_RELEASE = "Tavumgga double r\u00e9v. 3";
    private static final String UI_LIBRARY = "libTavudlli.so";
    private static final String ENGINE_LIBRARY = "libTavumgga.so";
    private static final String PLATFORM_LIBRARY = "libkvplatform.so";

    public static void main(String[] args) {
        String name = args[0];
        Check.run(name, () -> {
            switch (name) {
                case "GetWrVersLoadsNothing" -> getWrVersLoadsNothing();
                case "ArgumentsAndLineArrive" -> argumentsAndLineArrive();
                case "CharactersAbove255BecomeQuestionMarks" -> charactersAbove255BecomeQuestionMarks();
                case "EmptyLineEndsWithoutResult" -> emptyLineEndsWithoutResult();
                case "MissingLibrary" -> missingLibrary();
                case "NullArray" -> nullArray();
                case "ExceptionInACallbackIsCleared" -> exceptionInACallbackIsCleared();
                case "SecondRunIsRefused" -> secondRunIsRefused();
                case "RunsLeaveNothingBehind" -> runsLeaveNothingBehind("echo".toCharArray(), 4);
                case "UnloadThatFailsIsReported" -> unloadThatFailsIsReported();
                default -> throw new IllegalArgumentException("no case " + name);
            }
        });
    }

    private static void getWrVersLoadsNothing() throws Exception {
        KesvaLauncher launcher = new KesvaLauncher();
        Check.equal("6.4", launcher.GetWrVers(), "version");
        // The bridge itself is seen, so the two checks below can fail.
        Check.that(Check.mapped("libKesvaDLLRun.so"), "the bridge is mapped");
        Check.that(!Check.mapped(UI_LIBRARY), "the user-interface library is not mapped");
        Check.that(!Check.mapped(ENGINE_LIBRARY), "the engine library is not mapped");
    }

    // The double echoes the arguments of jlibsetup and the line it was lent.
    private static void argumentsAndLineArrive() {
        record Case(String name, int maxAge, int popSize, String line, String args, String text) {}
        List<Case> cases = List.of(
            new Case("the front end's usual numbers", 100, 32, "echo", "-p32|-l|-r|-a100", "echo"),
            new Case("negative numbers as unsigned", -1, -1, "echo", "-p4294967295|-l|-r|-a4294967295", "echo"),
            // "Ø½" is also a valid UTF-8 sequence.
            new Case("Latin-1 names character for character", 7, 0,
                "echo Schraube \u00d86, L\u00e4nge; Rohr \u00d8\u00bd", "-p0|-l|-r|-a7",
                "echo Schraube \u00d86, L\u00e4nge; Rohr \u00d8\u00bd"));
        for (Case c : cases) {
            KesvaLauncher launcher = new KesvaLauncher();
            Check.equal(0, launcher.RunKesvaGA(c.line.toCharArray(), c.maxAge, c.popSize), c.name + ": result");
            Check.equal(List.of("args=Java class|-i|" + c.args + "\ntext=" + c.text + "\r"), launcher.results,
                c.name + ": what the user interface received");
            Check.equal(List.of(ENGINE_RELEASE), launcher.engineVersions, c.name + ": engine release name");
            Check.equal(List.of("13.5"), launcher.uiVersions, c.name + ": user-interface release name");
        }
    }

    // Each character above 255 arrives as one '?': the low bytes of U+0100, U+010D, U+0109 and
    // U+010A are a NUL, a carriage return, a tab and a line feed, which would end the text or split
    // its rows. A surrogate pair is one character; a lone surrogate is one too. The bridge counts
    // them on the standard output once for the run (runjvm.cmake checks the one line); the run of
    // Latin-1 alone after it adds nothing there.
    private static void charactersAbove255BecomeQuestionMarks() {
        KesvaLauncher launcher = new KesvaLauncher();
        String line = "echo \u0141\u20ac \u0100 \u010d\u0109\u010a \ud83d\ude00 \ude00x \u00ff\u00e9";
        Check.equal(0, launcher.RunKesvaGA(line.toCharArray(), 1, 2), "result");
        Check.equal(0, launcher.RunKesvaGA("echo L\u00e4nge".toCharArray(), 1, 2), "the Latin-1 run");
        Check.equal(List.of("args=Java class|-i|-p2|-l|-r|-a1\ntext=echo ?? ? ??? ? ?x \u00ff\u00e9\r",
                "args=Java class|-i|-p2|-l|-r|-a1\ntext=echo L\u00e4nge\r"),
            launcher.results, "what the user interface received");
    }

    private static void emptyLineEndsWithoutResult() throws Exception {
        KesvaLauncher launcher = new KesvaLauncher();
        Check.equal(0, launcher.RunKesvaGA(new char[0], 100, 32), "result");
        Check.equal(List.of(), launcher.results, "results");
        Check.equal(List.of(ENGINE_RELEASE), launcher.engineVersions, "engine release name");
        Check.that(!Check.mapped(UI_LIBRARY), "the user-interface library is unloaded");
    }

    // Run with no user-interface library beside the bridge.
    private static void missingLibrary() {
        KesvaLauncher launcher = new KesvaLauncher();
        Check.equal(-2, launcher.RunKesvaGA("echo".toCharArray(), 100, 32), "result");
        Check.equal(List.of(), launcher.engineVersions, "engine release names");
        Check.equal(List.of(), launcher.uiVersions, "user-interface release names");
        Check.equal(List.of(), launcher.results, "results");
    }

    private static void nullArray() throws Exception {
        KesvaLauncher launcher = new KesvaLauncher();
        Check.equal(-1, launcher.RunKesvaGA(null, 100, 32), "result");
        Check.equal(List.of(), launcher.results, "results");
        Check.that(!Check.mapped(UI_LIBRARY), "the failed run unloaded the user-interface library");
        Check.equal(0, launcher.RunKesvaGA("echo".toCharArray(), 100, 32), "the next run");
        Check.equal(1, launcher.results.size(), "the next run's result");
    }

    // The exception is described on the standard error and cleared before the next JNI call
    // (-Xcheck:jni would report the call otherwise), and the run goes on.
    private static void exceptionInACallbackIsCleared() {
        KesvaLauncher launcher = new KesvaLauncher();
        launcher.failInVersion = true;
        Check.equal(0, launcher.RunKesvaGA("echo".toCharArray(), 100, 32), "result");
        Check.equal(List.of(ENGINE_RELEASE), launcher.engineVersions, "engine release name");
        Check.equal(List.of("13.5"), launcher.uiVersions, "user-interface release name");
        Check.equal(1, launcher.results.size(), "results");
    }

    // A second run from another thread while one is in progress; the main thread holds the first
    // run open through the double's "wait" line until the second has been refused.
    private static void secondRunIsRefused() throws Exception {
        Path folder = Files.createTempDirectory("kvbridge");
        try {
            KesvaLauncher first = new KesvaLauncher();
            int[] firstResult = {Integer.MIN_VALUE};
            Thread runner = new Thread(() -> firstResult[0] = first.RunKesvaGA(("wait " + folder).toCharArray(), 100, 32));
            runner.start();
            while (!Files.exists(folder.resolve("running")))
                Thread.sleep(5);
            KesvaLauncher second = new KesvaLauncher();
            Check.equal(-2, second.RunKesvaGA("echo".toCharArray(), 100, 32), "the second run");
            Check.equal(List.of(), second.engineVersions, "the second run sent no release name");
            Files.createFile(folder.resolve("release"));
            runner.join();
            Check.equal(0, firstResult[0], "the first run");
            Check.equal(0, second.RunKesvaGA("echo".toCharArray(), 100, 32), "a run after the first ended");
            Check.equal(1, second.results.size(), "its result");
        } finally {
            Files.deleteIfExists(folder.resolve("running"));
            Files.deleteIfExists(folder.resolve("release"));
            Files.delete(folder);
        }
    }

    /**
     * Two runs of {@code line} one after the other, then two more each on a Java thread of its own
     * one after the other, with {@code results} results in all: afterwards neither the
     * user-interface nor the engine library is mapped and the thread count is back at its start.
     */
    static void runsLeaveNothingBehind(char[] line, int results) throws Exception {
        KesvaLauncher launcher = new KesvaLauncher();
        int start = Check.threads();
        Check.equal(0, launcher.RunKesvaGA(line, 100, 32), "first run");
        Check.equal(0, launcher.RunKesvaGA(line, 100, 32), "second run");
        for (int i = 0; i < 2; ++i) {
            int[] result = {Integer.MIN_VALUE};
            Thread thread = new Thread(() -> result[0] = launcher.RunKesvaGA(line, 100, 32));
            thread.start();
            thread.join();
            Check.equal(0, result[0], "run on thread " + i);
        }
        Check.equal(results, launcher.results.size(), "results");
        Check.that(!Check.mapped(UI_LIBRARY), "the user-interface library is unloaded");
        Check.that(!Check.mapped(ENGINE_LIBRARY), "the engine library is unloaded");
        Check.that(!Check.mapped(PLATFORM_LIBRARY), "the platform library is unloaded");
        Check.threadsBackTo(start);
    }

    // Run beside a double that cannot be unloaded: the bridge says so, and the run still counts.
    private static void unloadThatFailsIsReported() throws Exception {
        KesvaLauncher launcher = new KesvaLauncher();
        Check.equal(0, launcher.RunKesvaGA("echo".toCharArray(), 100, 32), "result");
        Check.equal(1, launcher.results.size(), "results");
        Check.that(Check.mapped(UI_LIBRARY), "the double stayed mapped");
    }
}
