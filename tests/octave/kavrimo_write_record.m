% kavrimo_write_record(path, format, record, dt): writes record (n x c, in g)
% sampled at dt to path as a PEER .AT2 file ('AT2', one column) or a COSMOS V2
% file ('COSMOS', one acceleration channel per column, in cm/s^2), laid out
% as the formats describe, for tests and benchmarks of kavrimo_read.
function kavrimo_write_record(path, format, record, dt)
  fid = fopen(path, "w");
  if (fid < 0)
    error("kavrimo_test:write", "cannot write %s", path);
  end
  switch (format)
    case "AT2"
      fprintf(fid, "PEER NGA STRONG MOTION DATABASE RECORD\n");
      fprintf(fid, "Synthetic %s, Test Station, 090\n", path);
      fprintf(fid, "ACCELERATION TIME SERIES IN UNITS OF G\n");
      fprintf(fid, "NPTS= %d, DT= %.4f SEC\n", numel(record), dt);
      write_values(fid, record, "%15.7E", 5);
    case "COSMOS"
      n = rows(record);
      integers = -999 * ones(100, 1);
      integers(1:3) = [2 1 4];        % corrected, acceleration, cm/s^2
      reals = -999 * ones(1, 100);
      reals(34) = dt;                 % the raw recording's interval, s
      reals(62) = 1000 * dt;          % this series' interval, ms
      for c = 1:columns(record)
        fprintf(fid, "%-25s(Format v01.20 with 13 text lines) Src: synthetic\n", "Corrected acceleration");
        for k = 2:13
          if (k == 5)
            fprintf(fid, "Statn No: 01-00001  Code:TS-00001  TEST  Synthetic Station\n");
          elseif (k == 9)
            fprintf(fid, "Sta Chan %3d: %3d deg (Rcrdr Chan %2d)\n", c, mod(90 * c, 360), c);
          else
            fprintf(fid, "Text header line %d\n", k);
          end
        end
        fprintf(fid, " 100 Integer-header values follow on  10 lines, Format= (10I8)\n");
        write_values(fid, integers, "%8d", 10);
        fprintf(fid, " 100 Real-header values follow on  17 lines, Format= (6F13.6)\n");
        write_values(fid, reals, "%13.6f", 6);
        fprintf(fid, "   1 Comment line(s) follow, each starting with a \"|\":\n| synthetic\n");
        fprintf(fid, "%8d acceleration pts, approx %4d secs, units=cm/sec2 (04), Format=(5E15.6)\n", ...
                n, round(n * dt));
        write_values(fid, record(:, c) * 980.665, "%15.6E", 5);
        fprintf(fid, "End-of-data for Chan %3d acceleration\n", c);
      end
    otherwise
      fclose(fid);
      error("kavrimo_test:write", "no writer for %s", format);
  end
  fclose(fid);
end

function write_values(fid, values, fmt, per_line)
  values = values(:);
  full = per_line * floor(numel(values) / per_line);
  fprintf(fid, [repmat(fmt, 1, per_line) "\n"], values(1:full));
  if (full < numel(values))
    fprintf(fid, [repmat(fmt, 1, numel(values) - full) "\n"], values(full + 1:end));
  end
end
